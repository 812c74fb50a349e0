; The Windows installer: a per-user install that needs no administrator rights. It puts
; the program, its page, the WebView2 loader and the loader's licence under the user's
; local programs folder, adds a Start menu entry and the .tolv file type for this user,
; and writes an uninstaller that removes exactly that. Records and the civil surgeon's
; defaults (under %APPDATA%\Corvane\Praxora) and the settings key are the user's: they
; are never touched. /S installs and uninstalls silently.
;
; Built by the `installer` target (packaging/windows/CMakeLists.txt), which passes:
;   VERSION      the program's version        OUTFILE  the installer to write
;   BIN_DIR      the build's bin/ folder      SDK_DIR  the WebView2 SDK package
;   ICON         the program's icon

Unicode true
Target amd64-unicode
RequestExecutionLevel user
ManifestDPIAware true
SetCompressor /SOLID lzma

!include "MUI2.nsh"

!define PRODUCT "Praxora"
!define VENDOR "Corvane"
!define PROG_ID "Corvane.Praxora.Record"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Praxora"
!define CLASSES "Software\Classes"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"
VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "CompanyName" "${VENDOR}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright ${VENDOR}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} Setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\praxora.exe"

!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Section "Praxora"
    SetShellVarContext current
    SetOutPath "$INSTDIR"
    File "${BIN_DIR}/praxora.exe"
    File "${BIN_DIR}/WebView2Loader.dll"
    ; The page folder as the build has it; a reinstall replaces it whole, so no page file
    ; of an older version is left behind.
    RMDir /r "$INSTDIR\html"
    SetOutPath "$INSTDIR\html"
    File /r "${BIN_DIR}/html/*.*"
    SetOutPath "$INSTDIR\licenses\WebView2"
    File "${SDK_DIR}/LICENSE.txt"
    File "${SDK_DIR}/NOTICE.txt"
    SetOutPath "$INSTDIR"
    WriteUninstaller "$INSTDIR\uninstall.exe"

    CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\praxora.exe"

    ; Patient records (.tolv) open in Praxora, for this user only.
    WriteRegStr HKCU "${CLASSES}\.tolv" "" "${PROG_ID}"
    WriteRegStr HKCU "${CLASSES}\${PROG_ID}" "" "Praxora patient record"
    WriteRegStr HKCU "${CLASSES}\${PROG_ID}\DefaultIcon" "" '"$INSTDIR\praxora.exe",0'
    WriteRegStr HKCU "${CLASSES}\${PROG_ID}\shell\open\command" "" '"$INSTDIR\praxora.exe" "%1"'
    ; Explorer rereads the file types.
    System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'

    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${VENDOR}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\praxora.exe,0"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
    SetShellVarContext current
    ; Only what the installer put there, by name: a file the user saved into the
    ; program's folder stays, and so does the folder then.
    Delete "$INSTDIR\praxora.exe"
    Delete "$INSTDIR\WebView2Loader.dll"
    RMDir /r "$INSTDIR\html"
    Delete "$INSTDIR\licenses\WebView2\LICENSE.txt"
    Delete "$INSTDIR\licenses\WebView2\NOTICE.txt"
    RMDir "$INSTDIR\licenses\WebView2"
    RMDir "$INSTDIR\licenses"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    Delete "$SMPROGRAMS\${PRODUCT}.lnk"

    ; .tolv is given back only while it is still ours.
    ReadRegStr $0 HKCU "${CLASSES}\.tolv" ""
    StrCmp $0 "${PROG_ID}" 0 +3
    DeleteRegValue HKCU "${CLASSES}\.tolv" ""
    DeleteRegKey /ifempty HKCU "${CLASSES}\.tolv"
    DeleteRegKey HKCU "${CLASSES}\${PROG_ID}"
    System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'

    DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
