; sepal's per-user installer: %LOCALAPPDATA%\Programs\sepal, a Start-menu entry and an
; uninstaller, with no elevation. The vault in %APPDATA%\Lumewright\sepal is the user's and
; neither the installer nor the uninstaller touches it.
; makensis -DVERSION=1.0.0 -DBUILD=1 -DDEPLOYED=<folder of sepal.exe> -DICON=<sepal.ico>
;          -DFILES=<Delete lines of every installed file> -DOUTFILE=<installer>
; sepal is a 64-bit program; the 64-bit installer also runs where Windows has no 32-bit layer.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\com.lumewright.sepal"

Name "sepal"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\sepal"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
VIProductVersion "${VERSION}.${BUILD}"
VIAddVersionKey /LANG=0 "ProductName" "sepal"
VIAddVersionKey /LANG=0 "CompanyName" "Lumewright"
VIAddVersionKey /LANG=0 "FileDescription" "sepal Password Manager Setup"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}+${BUILD}"
VIAddVersionKey /LANG=0 "LegalCopyright" "Copyright © 2026 Lumewright"

!include "MUI2.nsh"
!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\sepal.exe"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Indonesian"

Section "sepal"
    SetShellVarContext current
    SetOutPath "$INSTDIR"
    File /r "${DEPLOYED}\*.*"
    WriteUninstaller "$INSTDIR\uninstall.exe"
    CreateShortCut "$SMPROGRAMS\sepal.lnk" "$INSTDIR\sepal.exe"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "sepal"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Lumewright"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\sepal.exe"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; Only what was installed goes, file by file: a folder chosen for the program may hold more.
Section "Uninstall"
    SetShellVarContext current
    Delete "$SMPROGRAMS\sepal.lnk"
!include "${FILES}"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
