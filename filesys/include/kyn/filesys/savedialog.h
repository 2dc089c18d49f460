// TUnivSaveDialog: asks the user for a file name to save to, through the
// native save dialog or through the application's own file-selection handler,
// and runs one policy around that choice in both cases: names in a forbidden
// directory are questioned, existing files are confirmed before they count as
// chosen, and the question repeats until the user settles it. The native
// dialog asks the file system whether a file exists; the own dialog asks
// OnFileCheck, and without that handler no file counts as existing.
//
// Parameters holds name="value" pairs read with ScanForXMLAttrib. With the
// native dialog, Execute reads "filter" (display names and masks alternating,
// separated by "|"), "ext" (an extension forced on the chosen name, without
// the full stop), "caption" (the title) and "initialdir" (the start folder).
// Any other key is the application's, read with ExtractParamAs…
//
// The native dialog comes from the back-end installed with
// SetNativeSaveDialogFactory (kyn/platform/dialogs.h), for example the GTK 3
// back-end of the kynbasepack_gtk library. Without a back-end, or when the
// back-end cannot start (no display), Execute raises the standard-dialog error
// with the code CommDlgExtendedError reports: cdErrNoNativeDialog ($FFFF) or
// cdErrInitialization ($0002).
//
// The own-dialog path (UseStandardDialog false) needs an OnFileSelect handler;
// it does not read "ext": a handler that wants the forced extension reads the
// key itself (the parameter string is its first argument).
#pragma once

#include <cstdint>
#include <functional>

#include "kyn/platform/dialogs.h"
#include "kyn/platform/string.h"

namespace kyn {

class TUnivSaveDialog;

using TOnFileSelectEvent = std::function<void(TUnivSaveDialog* Sender, const String& Parameters,
                                              TModalResult& UserAction, String& SelectedFileName)>;
using TOnFileCheckEvent = std::function<void(TUnivSaveDialog* Sender, const String& FileName, bool& FileDoesExist)>;
using TOnOverwriteEvent =
    std::function<void(TUnivSaveDialog* Sender, const String& FileName, TModalResult& OverwriteReply)>;
using TOnForbiddenDirEvent =
    std::function<void(TUnivSaveDialog* Sender, const String& Path, TModalResult& ForbiddenDirReply)>;

class TUnivSaveDialog : public TCommonDialog {
 public:
  explicit TUnivSaveDialog(TComponent* AOwner);
  ~TUnivSaveDialog() override;
  String ClassName() const override { return u"TUnivSaveDialog"; }

  // Asks until the user settles a name (true, the name is then in FileName)
  // or cancels (false).
  bool Execute();

  // The value of a key of Parameters; empty when absent.
  String ExtractParamAsString(const String& ParName) const;
  // The value converted from its first character: an optionally signed
  // decimal integer (0 without digits), or a number with an optional exponent
  // and a full stop or comma as decimal separator. An absent or empty key
  // raises EKYNFileSysError.
  int32_t ExtractParamAsInt(const String& ParName) const;
  double ExtractParamAsDouble(const String& ParName) const;
  // True when Path begins with ForbiddenDir, letter case of A to Z ignored. A
  // plain text prefix: "c:\data" also covers "c:\database\". An empty path or
  // an empty ForbiddenDir is never forbidden.
  bool IsForbiddenDir(const String& Path) const;
  // Handler of the native dialog's file-type change: gives the typed name the
  // extension of the selected type's mask (nothing for ".*").
  void SaveDiagTypeChange(TObject* Sender);

  const String& Parameters() const { return FParams; }
  void SetParameters(const String& v) { FParams = v; }
  const String& FileName() const { return FFileName; }
  void SetFileName(const String& v) { FFileName = v; }
  bool UseStandardDialog() const { return FUseStdDiag; }
  void SetUseStandardDialog(bool v) { FUseStdDiag = v; }
  int32_t FilterIndex() const { return FFilterIndex; }
  void SetFilterIndex(int32_t v) { FFilterIndex = v; }
  const String& ForbiddenDir() const { return FForbiddenDir; }
  void SetForbiddenDir(const String& v) { FForbiddenDir = v; }

  const TOnFileSelectEvent& OnFileSelect() const { return FOnFileSelect; }
  void SetOnFileSelect(TOnFileSelectEvent f) { FOnFileSelect = std::move(f); }
  const TOnFileCheckEvent& OnFileCheck() const { return FOnFileCheck; }
  void SetOnFileCheck(TOnFileCheckEvent f) { FOnFileCheck = std::move(f); }
  const TOnOverwriteEvent& OnOverwrite() const { return FOnOverwrite; }
  void SetOnOverwrite(TOnOverwriteEvent f) { FOnOverwrite = std::move(f); }
  const TOnForbiddenDirEvent& OnForbiddenDir() const { return FOnForbiddenDir; }
  void SetOnForbiddenDir(TOnForbiddenDirEvent f) { FOnForbiddenDir = std::move(f); }

 private:
  enum class TStep { Ask, Done };
  // One showing of the native dialog; returns the user action.
  TModalResult ShowNativeDialog();
  TModalResult ShowOwnDialog();
  // The overwrite check; sets Result and returns Done, or Ask to show again.
  TStep CheckOverwrite(bool& Result);
  [[noreturn]] void Fail(const String& Text) const;

  String FParams;
  String FFileName;
  TOnFileSelectEvent FOnFileSelect;
  TOnFileCheckEvent FOnFileCheck;
  TOnOverwriteEvent FOnOverwrite;
  TOnForbiddenDirEvent FOnForbiddenDir;
  bool FUseStdDiag = true;
  int32_t FFilterIndex = 1;
  String FForbiddenDir;
  TFileSaveDialog* SDiag = nullptr;
};

}  // namespace kyn
