// The GTK 3 back-end of the native save dialog (library kynbasepack_gtk).
//
// InstallGtkSaveDialog makes CreateNativeSaveDialog (kyn/platform/dialogs.h)
// produce a GtkFileChooserDialog in save mode: the file types become filters
// (a mask "*.*" matches every name; masks match without regard to letter
// case; several masks are separated by ";"), Title the window title,
// DefaultFolder the start folder, FileName the proposed name (its folder
// becomes the start folder when no DefaultFolder is set). GTK's own overwrite
// question is off: the caller asks. Selecting another filter raises
// OnTypeChange; the name in the entry field is read and replaced through
// TypedFileName / SetTypedFileName.
//
// GTK starts on the first showing. When it cannot (no display), the showing
// returns false with CommDlgExtendedError() == cdErrInitialization, so that
// the caller reports an error instead of taking it for a cancel. A cancelled
// showing leaves FileName as it was and updates FileTypeIndex.
#pragma once

namespace kyn {

// Installs the GTK 3 save dialog as the native save dialog of the process.
void InstallGtkSaveDialog();

}  // namespace kyn
