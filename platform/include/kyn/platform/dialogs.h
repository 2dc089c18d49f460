// Common dialogs: the base class of dialog components, the modal reply codes
// and the native save-file dialog.
//
// The core library has no native dialog of its own. A back-end (the GTK 3
// back-end in kyn/gtk/savedialog.h, or an application's own) installs a
// factory with SetNativeSaveDialogFactory; CreateNativeSaveDialog then makes
// one dialog per showing. Without a factory, CreateNativeSaveDialog returns
// null and records cdErrNoNativeDialog as the extended error.
//
// Extended error codes (CommDlgExtendedError): 0 means none, that is, a false
// Execute was the user's cancel. A back-end that cannot start (no display, a
// toolkit that fails to initialise) reports cdErrInitialization; the absence
// of any back-end is cdErrNoNativeDialog.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "kyn/platform/classes.h"
#include "kyn/platform/string.h"

namespace kyn {

// Modal results: the dialog reply codes.
using TModalResult = int32_t;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;
constexpr TModalResult mrYes = 6;
constexpr TModalResult mrNo = 7;

constexpr uint32_t cdErrInitialization = 0x0002;
constexpr uint32_t cdErrNoNativeDialog = 0xFFFF;

// The reason of the last failed native showing, 0 when it was a cancel.
uint32_t CommDlgExtendedError();
// Set by back-ends (and cleared to 0 at the start of each showing).
void SetCommDlgExtendedError(uint32_t Code);

// A component that shows a modal dialog.
class TCommonDialog : public TComponent {
 public:
  explicit TCommonDialog(TComponent* AOwner) : TComponent(AOwner) {}
  String ClassName() const override { return u"TCommonDialog"; }
};

// One file type offered by a file dialog: "Text files (*.txt)" and "*.txt".
struct TFileTypeItem {
  String DisplayName;
  String FileMask;
};

// The native save-file dialog. The settings are plain values read by the
// back-end when Execute shows the dialog; FileName and FileTypeIndex hold the
// user's choice afterwards (confirmed or not). While the dialog is open the
// back-end calls OnTypeChange whenever the user selects another file type, and
// answers TypedFileName / SetTypedFileName with the name in the entry field.
class TFileSaveDialog : public TCommonDialog {
 public:
  using TNotifyEvent = std::function<void(TObject* Sender)>;

  explicit TFileSaveDialog(TComponent* AOwner) : TCommonDialog(AOwner) {}
  String ClassName() const override { return u"TFileSaveDialog"; }

  std::vector<TFileTypeItem>& FileTypes() { return FFileTypes; }
  const std::vector<TFileTypeItem>& FileTypes() const { return FFileTypes; }
  // The selected type, counted from 1.
  int32_t FileTypeIndex() const { return FFileTypeIndex; }
  void SetFileTypeIndex(int32_t v) { FFileTypeIndex = v; }
  const String& Title() const { return FTitle; }
  void SetTitle(const String& v) { FTitle = v; }
  const String& DefaultFolder() const { return FDefaultFolder; }
  void SetDefaultFolder(const String& v) { FDefaultFolder = v; }
  const String& FileName() const { return FFileName; }
  void SetFileName(const String& v) { FFileName = v; }
  const TNotifyEvent& OnTypeChange() const { return FOnTypeChange; }
  void SetOnTypeChange(TNotifyEvent f) { FOnTypeChange = std::move(f); }

  // Shows the dialog modally; true when the user confirmed a name.
  virtual bool Execute() = 0;
  // The name typed in the open dialog (file-name part only), and its
  // replacement. Outside a showing they read and write FileName.
  virtual String TypedFileName() const { return FFileName; }
  virtual void SetTypedFileName(const String& v) { FFileName = v; }

 protected:
  // For back-ends: raise OnTypeChange.
  void TypeChanged() {
    if (FOnTypeChange) FOnTypeChange(this);
  }

 private:
  std::vector<TFileTypeItem> FFileTypes;
  int32_t FFileTypeIndex = 1;
  String FTitle;
  String FDefaultFolder;
  String FFileName;
  TNotifyEvent FOnTypeChange;
};

// Makes a native save dialog owned by AOwner (created with new, so that the
// owner may delete it), or returns null when it cannot.
using TSaveDialogFactory = std::function<TFileSaveDialog*(TComponent* AOwner)>;

// Installs the back-end's factory; an empty function removes it.
void SetNativeSaveDialogFactory(TSaveDialogFactory Factory);
// A new native save dialog, or null (with the extended error set) when no
// back-end is installed or it cannot make one.
TFileSaveDialog* CreateNativeSaveDialog(TComponent* AOwner);

}  // namespace kyn
