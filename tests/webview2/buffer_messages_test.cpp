/*
 * Tests the text protocol between the host and the page's exchange buffer, with no browser
 * involved. ParseBufferReply and ParseHostKey get messages the page posts back and must return
 * nothing unless the message starts with the session token and a colon. BufferReadRequest and
 * BufferWriteRequest build the host's requests, and BufferDocumentScript is searched as plain text
 * for the references it must take before any page script runs. Each parameterised case is named
 * through NamedCase, and that name appears in gtest's output.
 */
#include "host/webview2/core/buffer_messages.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace praxora::webview2 {
namespace {

// Names parameterised cases after their `name` member.
struct NamedCase {
    // gtest builds the case's test name from whatever this returns, so every `name` in a suite
    // must be a distinct identifier without spaces or punctuation.
    template <class Param>
    std::string operator()(const ::testing::TestParamInfo<Param>& param) const {
        return param.param.name;
    }
};

// Signs every well-formed message below; the cases use its 16 characters literally rather than
// building them from this constant.
const std::string kToken = "0123456789abcdef";

struct ReplyCase {
    const char* name;
    std::wstring message;
    // Empty means the parser must reject the message, and the other fields are then not checked.
    std::optional<BufferAccess> status;  // none: not a reply of ours
    std::string id;
    std::string text;
};

class ReplyTest : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(ReplyTest, ReadsOnlyRepliesSignedWithTheToken) {
    const auto reply = ParseBufferReply(GetParam().message, kToken);
    // Asserted rather than expected, so a parser that wrongly returns a value for a rejected case
    // stops the test before `*status` is read from an empty optional.
    ASSERT_EQ(reply.has_value(), GetParam().status.has_value());
    if (reply) {
        EXPECT_EQ(reply->status, *GetParam().status);
        EXPECT_EQ(reply->id, GetParam().id);
        EXPECT_EQ(reply->text, GetParam().text);
    }
}

// A reply is token, colon, id, colon, one status letter, then the text. D gives Done, N gives
// NoElement, T gives NotTextArea, and any other letter gives Failed. Only the first two colons
// split, so "Da:b:c" yields the text "a:b:c". In EndsAtNul the length 25 keeps the embedded NUL in
// the string: 16 token characters, ":7:D", "ab", NUL, "cd". The text stops at the NUL, giving
// "ab". A lone high surrogate becomes U+FFFD in the UTF-8 text. A missing id or status letter, or
// a token one character short, is rejected.
INSTANTIATE_TEST_SUITE_P(
    Messages, ReplyTest,
    ::testing::Values(
        ReplyCase{"Read", L"0123456789abcdef:42:DZo\u00eb \U0001F600", BufferAccess::Done, "42",
                  "Zo\u00eb \U0001F600"},
        ReplyCase{"ValueWithColons", L"0123456789abcdef:7:Da:b:c", BufferAccess::Done, "7",
                  "a:b:c"},
        ReplyCase{"EmptyValue", L"0123456789abcdef:7:D", BufferAccess::Done, "7", ""},
        ReplyCase{"NoElement", L"0123456789abcdef:7:N", BufferAccess::NoElement, "7", ""},
        ReplyCase{"NotTextArea", L"0123456789abcdef:7:T", BufferAccess::NotTextArea, "7", ""},
        ReplyCase{"UnknownLetter", L"0123456789abcdef:7:?", BufferAccess::Failed, "7", ""},
        ReplyCase{"EndsAtNul", std::wstring(L"0123456789abcdef:7:Dab\0cd", 25), BufferAccess::Done,
                  "7", "ab"},
        ReplyCase{"LoneSurrogate", L"0123456789abcdef:7:Da\xD800z", BufferAccess::Done, "7",
                  "a\uFFFDz"},
        ReplyCase{"OtherToken", L"fedcba9876543210:7:Dforged", std::nullopt, "", ""},
        ReplyCase{"TokenPrefixOnly", L"0123456789abcde:7:D", std::nullopt, "", ""},
        ReplyCase{"NoId", L"0123456789abcdef::D", std::nullopt, "", ""},
        ReplyCase{"NoStatus", L"0123456789abcdef:7:", std::nullopt, "", ""},
        ReplyCase{"PagesOwnMessage", L"hello", std::nullopt, "", ""}),
    NamedCase());

struct KeyCase {
    const char* name;
    std::wstring message;
    // Empty means ParseHostKey must reject the message. The modifier flags default to false, so
    // the rejected cases need not list them.
    std::optional<int> virtualKey;  // none: not a key of ours
    bool ctrl = false;
    bool alt = false;
    bool shift = false;
};

class HostKeyTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(HostKeyTest, ReadsOnlySignedChordsWithCtrlOrAlt) {
    const auto key = ParseHostKey(GetParam().message, kToken);
    ASSERT_EQ(key.has_value(), GetParam().virtualKey.has_value());
    if (key) {
        EXPECT_EQ(key->virtualKey, *GetParam().virtualKey);
        EXPECT_EQ(key->ctrl, GetParam().ctrl);
        EXPECT_EQ(key->alt, GetParam().alt);
        EXPECT_EQ(key->shift, GetParam().shift);
    }
}

// A key message is token, ":K:", modifier letters, ":", then the decimal virtual key code. c, a
// and s set ctrl, alt and shift. A chord is accepted only with c or a, so "s" alone or no letters
// is rejected, as are a non-numeric or missing code. A buffer reply with the same token is not
// taken for a key.
INSTANTIATE_TEST_SUITE_P(
    Messages, HostKeyTest,
    ::testing::Values(KeyCase{"CtrlS", L"0123456789abcdef:K:c:83", 83, true, false, false},
                      KeyCase{"CtrlShiftP", L"0123456789abcdef:K:cs:80", 80, true, false, true},
                      KeyCase{"AltF", L"0123456789abcdef:K:a:70", 70, false, true, false},
                      KeyCase{"NoModifier", L"0123456789abcdef:K::83", std::nullopt},
                      KeyCase{"ShiftOnly", L"0123456789abcdef:K:s:83", std::nullopt},
                      KeyCase{"NotANumber", L"0123456789abcdef:K:c:8x", std::nullopt},
                      KeyCase{"NoCode", L"0123456789abcdef:K:c:", std::nullopt},
                      KeyCase{"OtherToken", L"fedcba9876543210:K:c:83", std::nullopt},
                      KeyCase{"BufferReply", L"0123456789abcdef:7:Dtext", std::nullopt}),
    NamedCase());

// The read request is "Pr", the id and a colon. The write request is "Pw", the id, a colon and the
// text unchanged. A colon inside the text is not escaped because the reader splits only at the
// first colon.
TEST(BufferRequestTest, CarriesTheIdAndTheWholeText) {
    EXPECT_EQ(BufferReadRequest("ab12"), L"Prab12:");
    EXPECT_EQ(BufferWriteRequest("ab12", "x:y\u00e9"), L"Pwab12:x:y\u00e9");
    EXPECT_EQ(BufferWriteRequest("ab12", ""), L"Pwab12:");
}

// The script holds everything it calls from before the page's scripts ran: a page that
// redefines these later does not reach it.
TEST(BufferDocumentScriptTest, TakesWhatItCallsBeforeThePageRuns) {
    // These are substring checks on the generated source, so renaming a captured variable in the
    // script breaks them even if its behaviour is unchanged.
    const std::string script = BufferDocumentScript(kToken);
    // The token sits in the script as a quoted string followed by a colon, inside an array
    // literal, which is the prefix the parsers above expect.
    EXPECT_NE(script.find("['" + kToken + ":'"), std::string::npos);
    EXPECT_NE(script.find(std::string("'") + buffer_protocol::ElementId() + "'"),
              std::string::npos);
    // Each entry shows a page function or property descriptor copied into a local at start-up. A
    // page that later overwrites these globals cannot change what the script calls.
    for (const char* taken :
         {"byId=Document.prototype.getElementById", "post=w.postMessage",
          "listen=w.addEventListener",
          "getOwnPropertyDescriptor(HTMLTextAreaElement.prototype,'value')",
          "getOwnPropertyDescriptor(MessageEvent.prototype,'data')", "apply=Reflect.apply"}) {
        EXPECT_NE(script.find(taken), std::string::npos) << taken;
    }
    // Called only through what it took: no lookup on the page's globals at answer time.
    EXPECT_EQ(script.find("document.getElementById"), std::string::npos);
    // Any direct `.value` access would go through a setter the page could have replaced, so the
    // script must use the saved descriptor.
    EXPECT_EQ(script.find(".value"), std::string::npos);
    // The trailing `true` passes the capture flag to the saved addEventListener, so the script's
    // listener runs before the page's own bubbling listeners.
    EXPECT_NE(script.find("},true]);"), std::string::npos) << "first, in the capture phase";
    EXPECT_NE(script.find("window!==window.top"), std::string::npos) << "frames have no buffer";
}

}  // namespace
}  // namespace praxora::webview2
