/*
 * Runs a save-file dialog until the user either confirms a usable name or cancels. The dialog is
 * either the native one or a caller-supplied one reached through FOnFileSelect, and both leave the
 * chosen name in FFileName. Execute repeats a fixed cycle: show the dialog, take the folder part
 * of the name, consult FOnForbiddenDir when that folder begins with FForbiddenDir, then have
 * CheckOverwrite consult FOnOverwrite when the file already exists. Settings such as filter, ext,
 * caption and initialdir are read as XML-style attributes from FParams. SDiag holds the native
 * dialog only while ShowNativeDialog runs, and SaveDiagTypeChange reads it to rewrite the typed
 * name when the file type changes.
 */
#include "kyn/filesys/savedialog.h"

#include <memory>

#include "kyn/filesys/pathutil.h"
#include "kyn/kynbase/errors.h"
#include "kyn/kynbase/numscan.h"
#include "kyn/platform/path.h"
#include "kyn/stringl/strings.h"
#include "kyn/streams/xmltags.h"

namespace kyn {

TUnivSaveDialog::TUnivSaveDialog(TComponent* AOwner) : TCommonDialog(AOwner) {}

TUnivSaveDialog::~TUnivSaveDialog() = default;

void TUnivSaveDialog::Fail(const String& Text) const { throw EKYNFileSysError(ComponentMessage(*this, Text)); }

bool TUnivSaveDialog::Execute() {
  bool result = false;
  for (;;) {
    // Any result other than mrOk ends Execute with false, whichever dialog was shown.
    const TModalResult action = FUseStdDiag ? ShowNativeDialog() : ShowOwnDialog();
    if (action != mrOk) return false;

    // The path part: everything before the file-name part.
    const String path = FFileName.substr(0, FFileName.size() - StripPath(FFileName).size());
    if (IsForbiddenDir(path)) {
      TModalResult reply = mrYes;
      // With no handler the reply stays mrYes, so a forbidden folder is accepted.
      if (FOnForbiddenDir) FOnForbiddenDir(this, path, reply);
      if (reply == mrCancel) return false;
      // Any reply other than mrYes or mrCancel, such as mrNo, shows the dialog again.
      if (reply != mrYes) continue;  // undecided: ask again
    }
    // TStep::Ask means the user declined to overwrite, so the loop shows the dialog again.
    if (CheckOverwrite(result) == TStep::Done) return result;
  }
}

TModalResult TUnivSaveDialog::ShowOwnDialog() {
  if (!FOnFileSelect) Fail(u"File select dialog is not assigned");
  // A handler that leaves action untouched counts as a cancel.
  TModalResult action = mrCancel;
  FOnFileSelect(this, FParams, action, FFileName);
  return action;
}

TModalResult TUnivSaveDialog::ShowNativeDialog() {
  // The dialog exists for this one showing; the guard releases it on every
  // way out, errors included.
  struct Release {
    TFileSaveDialog*& d;
    ~Release() {
      delete d;
      d = nullptr;
    }
  };
  SDiag = CreateNativeSaveDialog(this);
  // The guard is built before the null check, so the Fail below also runs it.
  const Release release{SDiag};
  if (SDiag == nullptr)
    Fail(u"Error in standard dialog (errnum = $" + IntToHexStr(CommDlgExtendedError(), 4) + u").");

  TOpenStringArray pieces;
  Tokenize(ExtractParamAsString(u"filter"), u"|", pieces);
  // The filter is read as description and mask pairs, and an odd last piece is dropped:
  // "Text|*.txt|All" gives one file type.
  for (size_t i = 0; i + 1 < pieces.size(); i += 2) SDiag->FileTypes().push_back({pieces[i], pieces[i + 1]});
  const String ext = ExtractParamAsString(u"ext");
  SDiag->SetTitle(ExtractParamAsString(u"caption"));
  SDiag->SetDefaultFolder(ExtractParamAsString(u"initialdir"));
  SDiag->SetFileTypeIndex(FFilterIndex);
  SDiag->SetFileName(FFileName);
  SDiag->SetOnTypeChange([this](TObject* Sender) { SaveDiagTypeChange(Sender); });

  const bool confirmed = SDiag->Execute();
  // A cancel with no extended error code is an ordinary cancel; a nonzero code is raised as an
  // error.
  if (!confirmed && CommDlgExtendedError() != 0)
    Fail(u"Error in standard dialog (errnum = $" + IntToHexStr(CommDlgExtendedError(), 4) + u").");
  // The choice is taken back whether it was confirmed or not.
  FFileName = SDiag->FileName();
  FFilterIndex = SDiag->FileTypeIndex();
  // A nonempty "ext" parameter overrides the extension the user typed: the name goes through
  // StripExtension, then gets "." and ext appended.
  if (!ext.empty()) FFileName = StripExtension(FFileName) + u"." + ext;
  return confirmed ? mrOk : mrCancel;
}

TUnivSaveDialog::TStep TUnivSaveDialog::CheckOverwrite(bool& Result) {
  bool exists = false;
  // The native path checks the real file system; otherwise FOnFileCheck decides, and without it
  // the file counts as absent.
  if (FUseStdDiag)
    exists = FileExists(FFileName);
  else if (FOnFileCheck)
    FOnFileCheck(this, FFileName, exists);
  if (!exists) {
    Result = true;
    return TStep::Done;
  }
  if (!FOnOverwrite) Fail(u"Overwrite dialog is not assigned");
  // A handler that leaves reply at mrNo makes Execute show the dialog again.
  TModalResult reply = mrNo;
  FOnOverwrite(this, FFileName, reply);
  switch (reply) {
    case mrCancel: Result = false; return TStep::Done;
    case mrYes: Result = true; return TStep::Done;
    case mrNo: return TStep::Ask;
    default: Fail(u"Invalid reply argument from overwrite dialog");
  }
}

String TUnivSaveDialog::ExtractParamAsString(const String& ParName) const { return ScanForXMLAttrib(FParams, ParName); }

int32_t TUnivSaveDialog::ExtractParamAsInt(const String& ParName) const {
  const String v = ExtractParamAsString(ParName);
  if (v.empty()) Fail(ParName + u" is not specified in property Parameters");
  int32_t pos = 1;
  return ScanDecimal(v, pos);
}

double TUnivSaveDialog::ExtractParamAsDouble(const String& ParName) const {
  const String v = ExtractParamAsString(ParName);
  if (v.empty()) Fail(ParName + u" is not specified in property Parameters");
  int32_t pos = 1;
  return ScanFPNum(v, true, 3, pos);
}

bool TUnivSaveDialog::IsForbiddenDir(const String& Path) const {
  if (Path.empty() || FForbiddenDir.empty()) return false;
  const String p = AsciiLowerCase(Path);
  // This is a plain prefix test after ASCII lowering, so FForbiddenDir "c:\temp" also matches
  // "C:\Temp2\".
  return p.starts_with(AsciiLowerCase(FForbiddenDir));
}

void TUnivSaveDialog::SaveDiagTypeChange(TObject* Sender) {
  auto* d = dynamic_cast<TFileSaveDialog*>(Sender);
  // If the sender is not a TFileSaveDialog, the open native dialog is used instead.
  if (d == nullptr) d = SDiag;
  if (d == nullptr) return;
  const int32_t ix = d->FileTypeIndex();
  // The file-type index is 1-based; an index outside the list leaves the name alone.
  if (ix < 1 || static_cast<size_t>(ix) > d->FileTypes().size()) return;
  const String& mask = d->FileTypes()[static_cast<size_t>(ix - 1)].FileMask;
  if (mask.empty()) return;
  // Dropping the mask's first character turns "*.txt" into ".txt"; "*.*" becomes ".*", which is
  // skipped.
  const String ext = mask.substr(1);
  if (ext == u".*") return;
  String name = d->TypedFileName();
  if (name.empty()) name = d->FileName();
  if (name.empty()) return;
  name = StripPath(name);
  const size_t dot = name.rfind(u'.');
  // Everything from the last dot onward is removed, so "report.old.csv" with ".txt" becomes
  // "report.old.txt".
  if (dot != String::npos) name.erase(dot);
  d->SetTypedFileName(name + ext);
}

}  // namespace kyn
