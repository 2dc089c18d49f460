// kyn save-dialog: asks for a file name to save to with the library's save
// dialog and prints the name settled on.
//
// With a display (and the GTK back-end built in) the native dialog is shown;
// with --no-gui, without a display, or when the native dialog cannot start,
// the questions are asked on the terminal (prompts on stderr, answers on
// stdin). Both ways apply "ext" the same way, so both settle the same name.
// Exit status: 0 with the name printed, 1 when the user cancels, 2 on an
// error.
//
// GTK and the libraries below it take most of a process's start-up, so kyn
// itself does not link them: when the native dialog is wanted, kyn hands the
// subcommand to the small executable KYN_SAVE_DIALOG_HELPER next to its own
// executable, built from this same file with the GTK back-end
// (KYN_HAVE_GTK), which then behaves as kyn save-dialog always did.
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "cli.h"
#include "kyn/filesys/savedialog.h"
#include "kyn/filesys/pathutil.h"
#include "kyn/kynbase/errors.h"
#include "kyn/platform/path.h"
#ifdef KYN_HAVE_GTK
#include "kyn/gtk/savedialog.h"
#endif

namespace {

using kyn::String;
using kyn::TModalResult;
using kyn::TUnivSaveDialog;
using kyn::cli::Name16;
using kyn::cli::Name8;
using kyn::cli::U16;
using kyn::cli::U8;

// Reads one answer line; false at the end of the input.
bool Ask(const std::string& prompt, std::string& answer) {
  std::cerr << prompt << std::flush;
  if (!std::getline(std::cin, answer)) {
    std::cerr << '\n';
    return false;
  }
  return true;
}

// y/n/c question; the end of the input counts as cancel.
TModalResult AskYesNoCancel(const std::string& question) {
  for (;;) {
    std::string a;
    if (!Ask(question + " [y/n/c] ", a)) return kyn::mrCancel;
    if (a == "y" || a == "Y" || a == "yes") return kyn::mrYes;
    if (a == "n" || a == "N" || a == "no") return kyn::mrNo;
    if (a == "c" || a == "C" || a == "cancel") return kyn::mrCancel;
  }
}

// The own-dialog handler: asks for the name on the terminal and, as the
// native dialog does, takes a relative answer in "initialdir" and forces
// "ext" on the name.
void AskOnTerminal(TUnivSaveDialog* d, const String&, TModalResult& action, String& name) {
  std::string prompt = "File name";
  const String caption = d->ExtractParamAsString(u"caption");
  const String folder = d->ExtractParamAsString(u"initialdir");
  if (!caption.empty()) prompt = U8(caption) + ": file name";
  if (!folder.empty()) prompt += " in " + Name8(folder);
  if (!name.empty()) prompt += " [" + Name8(name) + "]";
  std::string answer;
  if (!Ask(prompt + ": ", answer)) {
    action = kyn::mrCancel;
    return;
  }
  if (!answer.empty()) name = Name16(answer);
  const bool relative = !name.empty() && !kyn::IsPathDelimiter(name[0]) && kyn::DrivePrefixLength(name) == 0;
  if (relative && !folder.empty())
    name = folder + (kyn::IsPathDelimiter(folder.back()) ? u"" : u"/") + name;
  if (name.empty()) {
    action = kyn::mrCancel;
    return;
  }
  const String ext = d->ExtractParamAsString(u"ext");
  if (!ext.empty()) name = kyn::StripExtension(name) + u"." + ext;
  action = kyn::mrOk;
}

bool NativeDialogPossible() {
#if defined(KYN_HAVE_GTK) || defined(KYN_SAVE_DIALOG_HELPER)
  const char* display = std::getenv("DISPLAY");
  return display != nullptr && *display != '\0';
#else
  return false;
#endif
}

struct Options {
  std::string params, name, forbidden;
  bool noGui = false;
};

#ifdef KYN_SAVE_DIALOG_HELPER
// Replaces this process with the dialog executable next to kyn's own, given
// the same subcommand and options; returns only when that cannot start.
void RunHelper(const Options& o) {
  std::string self(4096, '\0');
  const ssize_t n = readlink("/proc/self/exe", self.data(), self.size());
  if (n <= 0 || static_cast<size_t>(n) >= self.size()) return;
  self.resize(static_cast<size_t>(n));
  std::string helper = self.substr(0, self.rfind('/') + 1) + KYN_SAVE_DIALOG_HELPER;
  std::vector<std::string> args = {"kyn", "save-dialog", "--params", o.params, "--name", o.name,
                                   "--forbidden", o.forbidden};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::cout.flush();
  std::cerr.flush();
  execv(helper.c_str(), argv.data());
  std::cerr << "kyn: cannot run " << helper << ": " << std::strerror(errno) << "\n";
}
#endif

void Run(const Options& o) {
  TUnivSaveDialog d(nullptr);
  d.SetName(u"save-dialog");
  d.SetParameters(U16(o.params));
  d.SetFileName(Name16(o.name));
  d.SetForbiddenDir(Name16(o.forbidden));
  d.SetOnFileCheck([](TUnivSaveDialog*, const String& n, bool& exists) { exists = kyn::FileExists(n); });
  d.SetOnOverwrite([](TUnivSaveDialog*, const String& n, TModalResult& reply) {
    reply = AskYesNoCancel(Name8(n) + " exists. Overwrite it?");
  });
  d.SetOnForbiddenDir([](TUnivSaveDialog*, const String& path, TModalResult& reply) {
    reply = AskYesNoCancel(Name8(path) + " is a forbidden folder. Save there anyway?");
  });
  d.SetOnFileSelect(AskOnTerminal);

  bool native = !o.noGui && NativeDialogPossible();
#ifdef KYN_HAVE_GTK
  if (native) kyn::InstallGtkSaveDialog();
#elif defined(KYN_SAVE_DIALOG_HELPER)
  if (native) {
    RunHelper(o);
    std::cerr << "kyn: the native dialog cannot start; asking here instead\n";
    native = false;
  }
#endif
  d.SetUseStandardDialog(native);
  bool settled = false;
  try {
    settled = d.Execute();
  } catch (const kyn::EKYNFileSysError& e) {
    if (!native || kyn::CommDlgExtendedError() != kyn::cdErrInitialization)
      throw kyn::cli::Failure(e.what(), 2);
    std::cerr << "kyn: the native dialog cannot start; asking here instead\n";
    d.SetUseStandardDialog(false);
    settled = d.Execute();
  }
  if (!settled) throw kyn::cli::ExitStatus{1};
  std::cout << Name8(d.FileName()) << '\n';
}

const bool registered = kyn::cli::RegisterFamily("save-dialog", [](CLI::App& app) {
  auto* sub = app.add_subcommand("save-dialog",
                                 "Ask for a file name to save to (native dialog, or questions on the terminal); "
                                 "prints the name, exit 1 on cancel");
  auto o = std::make_shared<Options>();
  sub->add_option("--params", o->params,
                  "Parameter string: filter=\"Text (*.txt)|*.txt\" ext=dat caption=\"...\" initialdir=DIR")
      ->required();
  sub->add_option("--name", o->name, "The proposed file name");
  sub->add_option("--forbidden", o->forbidden, "A folder the name must not be in (asks y/n/c)");
  sub->add_flag("--no-gui", o->noGui, "Ask on the terminal even when a display is available");
  sub->callback([o] { Run(*o); });
});

}  // namespace
