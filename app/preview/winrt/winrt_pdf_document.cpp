// PDF pages drawn by Windows itself (Windows.Data.Pdf, part of Windows 10 and 11): no PDF
// library ships with the program. mingw-w64 has no header for that namespace, so the few
// interfaces used are declared here with their ids from the Windows metadata, and the
// system calls are looked up at run time: a system without them (Wine) still starts the
// program, and the preview then says it cannot show the file.
// clang-format off
#include <winsock2.h>
#include <windows.h>
#include <objbase.h>
#include <roapi.h>
#include <winstring.h>
// clang-format on
#include <wx/image.h>
#include <wx/mstream.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "app/preview/pdf_document.h"
#include "storage/win/win_calls.h"

namespace praxora {

namespace {

// Declared ahead so that IDocumentLoad::GetResults can name the document interface defined further
// down.
struct IWinRtPdfDocument;

// --- The Windows Runtime types used, as the metadata declares them --------------------

struct WinRtSize {
    // The page's width and height as the system reports them; PageSize converts them to points.
    FLOAT Width;
    FLOAT Height;
};
// Passed by value through the interface, so the four floats must keep this order.
struct WinRtRect {
    FLOAT X;
    FLOAT Y;
    FLOAT Width;
    FLOAT Height;
};
// Alpha comes first, then red, green and blue; RenderPage sets all four to 255, which is opaque
// white.
struct WinRtColor {
    BYTE A;
    BYTE R;
    BYTE G;
    BYTE B;
};

// IAsyncOperation<PdfDocument> and IAsyncAction as far as they are called: their
// results; waiting goes through IAsyncInfo.
struct IDocumentLoad : IInspectable {
    // In each interface struct, the order of declarations is the vtable layout after
    // IInspectable's six slots. Moving, adding or dropping one shifts every call made through it.
    virtual HRESULT STDMETHODCALLTYPE put_Completed(IUnknown* handler) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Completed(IUnknown** handler) = 0;
    // Hands out the loaded document; OpenPdfDocument reads it only after Finished has seen the
    // load complete.
    virtual HRESULT STDMETHODCALLTYPE GetResults(struct IWinRtPdfDocument** results) = 0;
};
// Has the same slot layout as IDocumentLoad, but GetResults gives nothing; RenderPage waits on it
// through Finished and reads no result.
struct IAction : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE put_Completed(IUnknown* handler) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Completed(IUnknown** handler) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetResults() = 0;
};

// Only the destination size, background and contrast setters are called, yet every getter and
// setter stays declared so the called slots keep their positions.
struct IWinRtPageRenderOptions : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_SourceRect(WinRtRect* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_SourceRect(WinRtRect value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_DestinationWidth(UINT32* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_DestinationWidth(UINT32 value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_DestinationHeight(UINT32* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_DestinationHeight(UINT32 value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_BackgroundColor(WinRtColor* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_BackgroundColor(WinRtColor value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsIgnoringHighContrast(boolean* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_IsIgnoringHighContrast(boolean value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_BitmapEncoderId(GUID* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_BitmapEncoderId(GUID value) = 0;
};

// Only RenderWithOptionsToStreamAsync and get_Size are called, but both depend on the slots
// declared before them.
struct IWinRtPdfPage : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE RenderToStreamAsync(IUnknown* output, IAction** action) = 0;
    virtual HRESULT STDMETHODCALLTYPE RenderWithOptionsToStreamAsync(
        IUnknown* output, IWinRtPageRenderOptions* options, IAction** action) = 0;
    virtual HRESULT STDMETHODCALLTYPE PreparePageAsync(IAction** action) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Index(UINT32* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Size(WinRtSize* value) = 0;
};

// GetPage gives a new reference on each call; PageSize and RenderPage each fetch their own page
// and release it on return.
struct IWinRtPdfDocument : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE GetPage(UINT32 index, IWinRtPdfPage** page) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_PageCount(UINT32* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsPasswordProtected(boolean* value) = 0;
};

// Reached through the activation factory rather than an instance. Only LoadFromStreamAsync is
// called, so the system loads the in-memory copy and never opens the file.
struct IWinRtPdfDocumentStatics : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE LoadFromFileAsync(IUnknown* file, IDocumentLoad** load) = 0;
    virtual HRESULT STDMETHODCALLTYPE LoadFromFileWithPasswordAsync(IUnknown* file,
                                                                    HSTRING password,
                                                                    IDocumentLoad** load) = 0;
    virtual HRESULT STDMETHODCALLTYPE LoadFromStreamAsync(IUnknown* stream,
                                                          IDocumentLoad** load) = 0;
};

// The interface ids, from the Windows metadata.
constexpr GUID kIidPdfDocumentStatics = {
    0x433a0b5f, 0xc007, 0x4788, {0x90, 0xf2, 0x08, 0x14, 0x3d, 0x92, 0x25, 0x99}};
constexpr GUID kIidPdfPageRenderOptions = {
    0x3c98056f, 0xb7cf, 0x4c29, {0x9a, 0x04, 0x52, 0xd9, 0x02, 0x67, 0xf4, 0x25}};
constexpr GUID kIidRandomAccessStream = {
    0x905a0fe1, 0xbc53, 0x11df, {0x8c, 0x49, 0x00, 0x1e, 0x4f, 0xc6, 0x86, 0xda}};
// Finished asks both IDocumentLoad and IAction objects for this interface to wait on them.
constexpr GUID kIidAsyncInfo = {
    0x00000036, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// IAsyncInfo (asyncinfo.h has it, but only for C++/CX-style builds).
struct IAsyncInfoCalls : IInspectable {
    // Finished calls get_Status, Cancel and Close; as above, the slot order is what makes those
    // calls land.
    virtual HRESULT STDMETHODCALLTYPE get_Id(UINT32* id) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Status(INT32* status) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ErrorCode(HRESULT* error) = 0;
    virtual HRESULT STDMETHODCALLTYPE Cancel() = 0;
    virtual HRESULT STDMETHODCALLTYPE Close() = 0;
};
// Any other status, such as cancelled or error, ends the wait in Finished and counts as failure.
constexpr INT32 kAsyncStarted = 0;
constexpr INT32 kAsyncCompleted = 1;

// How long a local file may take to open or a page to be drawn.
constexpr std::chrono::seconds kRenderBound{30};

// --- The system calls, looked up at run time -------------------------------------------

struct SystemCalls {
    using RoGetActivationFactoryCall = HRESULT(WINAPI*)(HSTRING, REFIID, void**);
    using RoActivateInstanceCall = HRESULT(WINAPI*)(HSTRING, IInspectable**);
    using WindowsCreateStringCall = HRESULT(WINAPI*)(PCNZWCH, UINT32, HSTRING*);
    using WindowsDeleteStringCall = HRESULT(WINAPI*)(HSTRING);
    using StreamOverStreamCall = HRESULT(WINAPI*)(IStream*, DWORD, REFIID, void**);

    // Each pointer stays null when its library or export is missing; Complete then reports false
    // and OpenPdfDocument gives up before any runtime call.
    RoGetActivationFactoryCall getActivationFactory = nullptr;
    RoActivateInstanceCall activateInstance = nullptr;
    WindowsCreateStringCall createString = nullptr;
    WindowsDeleteStringCall deleteString = nullptr;
    StreamOverStreamCall streamOverStream = nullptr;

    // This is the only check on these pointers: ClassName and RenderPage call them unchecked,
    // which holds because a document is created only after this returned true.
    bool Complete() const {
        return getActivationFactory != nullptr && activateInstance != nullptr &&
               createString != nullptr && deleteString != nullptr && streamOverStream != nullptr;
    }
};

// Leaves the pointer null when the library did not load, and GetProcAddress yields null for a
// missing export. The cast through void* turns FARPROC into the typed pointer.
template <typename Call>
void Find(HMODULE module, const char* name, Call& call) {
    if (module != nullptr) {
        call = reinterpret_cast<Call>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    }
}

// The lookup runs once, on first use, and the function-local static makes that initialisation
// thread-safe. The libraries are kept loaded, so the pointers stay valid afterwards.
const SystemCalls& Calls() {
    static const SystemCalls calls = [] {
        SystemCalls found;
        // combase supplies activation and HSTRING calls; shcore supplies the bridge from a COM
        // IStream to a Windows Runtime stream.
        const HMODULE combase = LoadLibraryW(L"combase.dll");
        const HMODULE shcore = LoadLibraryW(L"shcore.dll");
        Find(combase, "RoGetActivationFactory", found.getActivationFactory);
        Find(combase, "RoActivateInstance", found.activateInstance);
        Find(combase, "WindowsCreateString", found.createString);
        Find(combase, "WindowsDeleteString", found.deleteString);
        Find(shcore, "CreateRandomAccessStreamOverStream", found.streamOverStream);
        return found;
    }();
    return calls;
}

// A counted reference.
template <typename Interface>
class Ref {
public:
    // Takes no AddRef of its own: it adopts the reference an out-parameter hands over and releases
    // it once.
    Ref() = default;
    ~Ref() { Reset(); }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    // A move leaves the source empty, so only one destructor releases. No move assignment exists,
    // because copy assignment is deleted.
    Ref(Ref&& other) noexcept : m_object(other.m_object) { other.m_object = nullptr; }

    void Reset() {
        if (m_object != nullptr) {
            m_object->Release();
            m_object = nullptr;
        }
    }
    Interface* operator->() const { return m_object; }
    Interface* Get() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }
    // Releases any held object first, so reusing a Ref as an out-parameter does not keep the old
    // reference.
    Interface** Put() {
        Reset();
        return &m_object;
    }
    // For QueryInterface-style calls that take void**.
    void** PutVoid() { return reinterpret_cast<void**>(Put()); }

private:
    Interface* m_object = nullptr;
};

// Holds the HSTRING of a runtime class name for one activation call. It uses the looked-up string
// calls, so it is only usable once Complete has returned true.
class ClassName {
public:
    explicit ClassName(const wchar_t* name) {
        Calls().createString(name, static_cast<UINT32>(wcslen(name)), &m_name);
    }
    ~ClassName() { Calls().deleteString(m_name); }
    ClassName(const ClassName&) = delete;
    ClassName& operator=(const ClassName&) = delete;
    HSTRING Get() const { return m_name; }

private:
    HSTRING m_name = nullptr;
};

// Waits for an operation of the system's; true once it completed without an error.
bool Finished(IInspectable* operation) {
    Ref<IAsyncInfoCalls> info;
    // A null operation, or one without IAsyncInfo, cannot be waited on, so both count as failure.
    if (operation == nullptr || FAILED(operation->QueryInterface(kIidAsyncInfo, info.PutVoid()))) {
        return false;
    }
    // The operation runs on the system's threads and completes there; a local file's
    // pages take milliseconds.
    const auto end = std::chrono::steady_clock::now() + kRenderBound;
    // If get_Status fails without writing a value, status stays started, and the operation is then
    // cancelled below like one that ran out of time.
    INT32 status = kAsyncStarted;
    while (SUCCEEDED(info->get_Status(&status)) && status == kAsyncStarted &&
           std::chrono::steady_clock::now() < end) {
        // Polls every 2 ms. A local page finishes within a few polls, while the calling thread is
        // blocked for roughly kRenderBound at most.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Its results are read afterwards, so it is closed only when given up.
    if (status == kAsyncStarted) {
        // Cancel asks the system to stop and Close frees the operation's resources; either way the
        // caller gets false.
        info->Cancel();
        info->Close();
    }
    return status == kAsyncCompleted;
}

// The bytes of a whole stream.
std::vector<unsigned char> BytesOf(IStream* stream) {
    STATSTG stat{};
    // Streams larger than 0x7fffffff bytes are refused, so the size fits the ULONG given to Read.
    if (FAILED(stream->Stat(&stat, STATFLAG_NONAME)) || stat.cbSize.QuadPart > 0x7fffffffULL) {
        return {};
    }
    std::vector<unsigned char> bytes(static_cast<size_t>(stat.cbSize.QuadPart));
    // After writing, the stream's position can be anywhere, so it is moved to offset zero before
    // reading.
    LARGE_INTEGER start{};
    ULONG read = 0;
    if (FAILED(stream->Seek(start, STREAM_SEEK_SET, nullptr)) ||
        FAILED(stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read))) {
        return {};
    }
    // There is a single Read call, and the vector is cut to the bytes it delivered, so a short
    // read leaves no trailing zeros.
    bytes.resize(read);
    return bytes;
}

// The whole file in memory: the document then holds no handle on the scratch file,
// which goes with its private folder as soon as the preview closes.
Ref<IStream> FileInMemory(const std::string& path) {
    Ref<IStream> memory;
    // The share modes let other readers, and a deleter, act on the file while it is being read.
    const HANDLE file = CreateFileW(win::SystemPath(path).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return memory;
    }
    // With a null handle the stream allocates its own memory, and with TRUE that memory is freed
    // when the stream is released.
    bool complete = SUCCEEDED(CreateStreamOnHGlobal(nullptr, TRUE, memory.Put()));
    // Reads 64 KiB (65536 bytes) at a time. A 200 KiB file takes four reads with data, the last of
    // 8 KiB, and then a fifth that returns 0 ends the loop.
    std::vector<char> chunk(1 << 16);
    while (complete) {
        DWORD read = 0;
        if (ReadFile(file, chunk.data(), static_cast<DWORD>(chunk.size()), &read, nullptr) ==
            FALSE) {
            complete = false;
        } else if (read == 0) {
            break;  // the end of the file
        } else {
            // A failed write ends the loop with complete false, just as a failed read does.
            complete = SUCCEEDED(memory->Write(chunk.data(), read, nullptr));
        }
    }
    // The handle is closed on every path after the open, so it does not outlive this function.
    CloseHandle(file);
    LARGE_INTEGER start{};
    // The stream is rewound so the loader starts at the first byte. Any failure, including a
    // failed stream creation, returns an empty Ref, and OpenPdfDocument treats that as no
    // document.
    if (!complete || FAILED(memory->Seek(start, STREAM_SEEK_SET, nullptr))) {
        memory.Reset();
    }
    return memory;
}

// Windows' page sizes are in device-independent pixels of 1/96 inch.
constexpr double kPointsPerDip = 72.0 / 96.0;

// Wraps the loaded system document. Each query asks the system again, and no page objects are kept
// between calls.
class CWinRtPdfDocument final : public IPdfDocument {
public:
    explicit CWinRtPdfDocument(Ref<IWinRtPdfDocument> document) : m_document(std::move(document)) {}

    int PageCount() const override {
        UINT32 count = 0;
        m_document->get_PageCount(&count);
        // Clamped so that a count above INT_MAX does not turn negative in the cast. A failed
        // get_PageCount leaves the count at zero.
        return static_cast<int>(std::min<UINT32>(count, 0x7fffffff));
    }

    PdfPageSize PageSize(int index) const override {
        Ref<IWinRtPdfPage> page;
        WinRtSize size{};
        // A negative index would wrap to a huge unsigned value, so it is refused first. Any
        // failure returns the default-constructed size.
        if (index < 0 || FAILED(m_document->GetPage(static_cast<UINT32>(index), page.Put())) ||
            FAILED(page->get_Size(&size))) {
            return {};
        }
        return {size.Width * kPointsPerDip, size.Height * kPointsPerDip};
    }

    wxBitmap RenderPage(int index, double logicalScale, double pixelRatio) const override {
        // PageSize both checks the index and gives the size in points; a width of zero or less
        // stops here with an empty bitmap.
        const PdfPageSize size = PageSize(index);
        Ref<IWinRtPdfPage> page;
        if (size.width <= 0 ||
            FAILED(m_document->GetPage(static_cast<UINT32>(index), page.Put()))) {
            return {};
        }
        // A 612-point-wide page at logical scale 1.5 on a 2× screen gives 612 × 3 = 1836 pixels
        // across. lround rounds the value and max keeps at least one pixel at tiny scales.
        const double scale = logicalScale * pixelRatio;
        const auto pixelWidth = static_cast<UINT32>(std::max(1L, std::lround(size.width * scale)));
        const auto pixelHeight =
            static_cast<UINT32>(std::max(1L, std::lround(size.height * scale)));

        Ref<IInspectable> created;
        Ref<IWinRtPageRenderOptions> options;
        // A fresh options object is activated for each page drawn.
        const ClassName optionsClass(L"Windows.Data.Pdf.PdfPageRenderOptions");
        if (FAILED(Calls().activateInstance(optionsClass.Get(), created.Put())) ||
            FAILED(created->QueryInterface(kIidPdfPageRenderOptions, options.PutVoid()))) {
            return {};
        }
        // The system draws the page at exactly this pixel size.
        options->put_DestinationWidth(pixelWidth);
        options->put_DestinationHeight(pixelHeight);
        options->put_BackgroundColor(WinRtColor{255, 255, 255, 255});
        // The page as printed, whatever the desktop's contrast theme.
        options->put_IsIgnoringHighContrast(TRUE);

        // The page is drawn as a PNG into memory.
        Ref<IStream> memory;
        Ref<IUnknown> output;
        Ref<IAction> drawing;
        // The system renders into a Windows Runtime stream, so the COM memory stream is wrapped
        // through shcore. The bytes are written to memory and read back from it afterwards.
        if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, memory.Put())) ||
            FAILED(Calls().streamOverStream(memory.Get(), 0, kIidRandomAccessStream,
                                            output.PutVoid())) ||
            FAILED(
                page->RenderWithOptionsToStreamAsync(output.Get(), options.Get(), drawing.Put())) ||
            !Finished(drawing.Get())) {
            return {};
        }
        const std::vector<unsigned char> png = BytesOf(memory.Get());
        if (png.empty()) {
            return {};
        }
        // The PNG handler is registered on the first render if it is not present already.
        if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr) {
            wxImage::AddHandler(new wxPNGHandler);
        }
        wxMemoryInputStream in(png.data(), png.size());
        wxImage image;
        if (!image.LoadFile(in, wxBITMAP_TYPE_PNG)) {
            return {};
        }
        // The bitmap is given the pixel ratio, so at ratio 2 its 1836 device pixels measure 918
        // logical pixels when drawn.
        return wxBitmap(image, -1, pixelRatio);
    }

private:
    Ref<IWinRtPdfDocument> m_document;
};

}  // namespace

// Returns null when the system calls are missing, the file cannot be read, or the system fails to
// load it within kRenderBound.
std::unique_ptr<IPdfDocument> OpenPdfDocument(const std::string& path) {
    const SystemCalls& calls = Calls();
    if (!calls.Complete()) {
        return nullptr;
    }
    // The UI thread is a single-threaded apartment already: the toolkit initialised OLE.
    Ref<IWinRtPdfDocumentStatics> statics;
    // The file is read into memory before any runtime call; on failure, the conditions below stop
    // at !bytes.
    const Ref<IStream> bytes = FileInMemory(path);
    Ref<IUnknown> file;
    Ref<IDocumentLoad> load;
    const ClassName documentClass(L"Windows.Data.Pdf.PdfDocument");
    if (!bytes ||
        FAILED(calls.getActivationFactory(documentClass.Get(), kIidPdfDocumentStatics,
                                          statics.PutVoid())) ||
        FAILED(calls.streamOverStream(bytes.Get(), 0, kIidRandomAccessStream, file.PutVoid())) ||
        FAILED(statics->LoadFromStreamAsync(file.Get(), load.Put())) || !Finished(load.Get())) {
        return nullptr;
    }
    Ref<IWinRtPdfDocument> document;
    // Results are read only after Finished has seen completion; a success that yields no document
    // still counts as failure.
    if (FAILED(load->GetResults(document.Put())) || !document) {
        return nullptr;
    }
    return std::make_unique<CWinRtPdfDocument>(std::move(document));
}

}  // namespace praxora
