/*
 * Builds a GTK save-mode file chooser from the dialog's properties on each Execute, runs it
 * modally, and copies the chosen name and filter back. Execute creates FChooser and FFilters,
 * which exist only while it runs. TypedFileName, SetTypedFileName and the filter-change handler
 * act on that live widget, and fall back to the base class when there is none. Filter indexes are
 * 1-based positions in FFilters, matched by pointer against the chooser's current filter.
 */
#include "kyn/gtk/savedialog.h"

#include <gtk/gtk.h>

#include <cctype>
#include <string>
#include <vector>

#include "kyn/platform/dialogs.h"
#include "kyn/platform/path.h"

namespace kyn {

namespace {

std::string Utf8(const String& s) { return StringToUtf8(s); }

// Takes a g_malloc'ed UTF-8 string; null gives an empty string.
String TakeGString(gchar* s) {
  if (s == nullptr) return String();
  String r = Utf8ToString(s);
  g_free(s);
  return r;
}

// Adds one mask ("*.txt", "*.*", "data?.csv") to the filter so that it
// matches without regard to letter case.
void AddMask(GtkFileFilter* filter, const std::string& mask) {
  if (mask == "*.*" || mask == "*") {
    gtk_file_filter_add_pattern(filter, "*");
    return;
  }
  std::string pattern;
  for (unsigned char c : mask) {
    // Only ASCII letters get bracketed, so "*.Txt" becomes "*.[tT][xX][tT]"; bytes of UTF-8
    // sequences are copied as they are rather than split into brackets.
    if (std::isalpha(c) && c < 0x80) {
      pattern += '[';
      pattern += static_cast<char>(std::tolower(c));
      pattern += static_cast<char>(std::toupper(c));
      pattern += ']';
    } else {
      pattern += static_cast<char>(c);
    }
  }
  gtk_file_filter_add_pattern(filter, pattern.c_str());
}

class TGtkFileSaveDialog : public TFileSaveDialog {
 public:
  using TFileSaveDialog::TFileSaveDialog;

  bool Execute() override {
    // Reset first so that an error from an earlier run does not remain after a successful or
    // cancelled one.
    SetCommDlgExtendedError(0);
    if (!gtk_init_check(nullptr, nullptr)) {
      SetCommDlgExtendedError(cdErrInitialization);
      return false;
    }
    const std::string title = Utf8(Title());
    FChooser = gtk_file_chooser_dialog_new(title.empty() ? nullptr : title.c_str(), nullptr,
                                           GTK_FILE_CHOOSER_ACTION_SAVE, "_Cancel", GTK_RESPONSE_CANCEL,
                                           "_Save", GTK_RESPONSE_ACCEPT, nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(FChooser);
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, FALSE);
    // GTK sizes a file chooser from saved settings; without them it would
    // fill the screen.
    g_signal_connect_after(FChooser, "map", G_CALLBACK(+[](GtkWidget* w, gpointer) {
                             gtk_window_resize(GTK_WINDOW(w), 760, 520);
                           }),
                           nullptr);
    gtk_dialog_set_default_response(GTK_DIALOG(FChooser), GTK_RESPONSE_ACCEPT);

    for (const TFileTypeItem& t : FileTypes()) {
      GtkFileFilter* f = gtk_file_filter_new();
      gtk_file_filter_set_name(f, Utf8(t.DisplayName).c_str());
      std::string masks = Utf8(t.FileMask);
      size_t start = 0;
      // The "<=" visits the piece after a final ";" as well; "*.txt; *.TXT" gives "*.txt" and
      // "*.TXT" after trimming, and empty pieces are skipped.
      while (start <= masks.size()) {
        size_t end = masks.find(';', start);
        if (end == std::string::npos) end = masks.size();
        std::string m = masks.substr(start, end - start);
        while (!m.empty() && m.front() == ' ') m.erase(0, 1);
        while (!m.empty() && m.back() == ' ') m.pop_back();
        if (!m.empty()) AddMask(f, m);
        start = end + 1;
      }
      gtk_file_chooser_add_filter(chooser, f);  // the chooser takes the floating reference
      FFilters.push_back(f);
    }
    // FileTypeIndex is 1-based; 0 or a value past the last filter leaves GTK's own choice of
    // filter.
    const int32_t ix = FileTypeIndex();
    if (ix >= 1 && static_cast<size_t>(ix) <= FFilters.size())
      gtk_file_chooser_set_filter(chooser, FFilters[static_cast<size_t>(ix - 1)]);

    // Proposed name: its folder is the start folder unless one is given.
    const String name = FileName();
    // Both "/" and "\" count as separators, and the folder keeps its trailing one: "/tmp/a.txt"
    // gives folder "/tmp/" and leaf "a.txt".
    size_t sep = name.find_last_of(u"/\\");
    const String folder = !DefaultFolder().empty() ? DefaultFolder()
                          : sep != String::npos   ? name.substr(0, sep + 1)
                                                  : String();
    if (!folder.empty()) gtk_file_chooser_set_current_folder(chooser, ResolvePath(folder).c_str());
    const String leaf = sep == String::npos ? name : name.substr(sep + 1);
    if (!leaf.empty()) gtk_file_chooser_set_current_name(chooser, Utf8(leaf).c_str());

    // Connected only after the initial filter is set, so that setting it raises no OnTypeChange.
    g_signal_connect(FChooser, "notify::filter", G_CALLBACK(&TGtkFileSaveDialog::FilterChanged), this);
    const gint response = gtk_dialog_run(GTK_DIALOG(FChooser));
    const bool confirmed = response == GTK_RESPONSE_ACCEPT;
    if (confirmed) {
      // The name as stored bytes; bytes that are not UTF-8 map as everywhere
      // in the library, so the name opens the file chosen.
      if (gchar* file = gtk_file_chooser_get_filename(chooser)) {
        SetFileName(FileNameFromBytes(file));
        g_free(file);
      }
    }
    // Runs on cancel as well, so a cancelled showing still reports the filter that was last
    // selected.
    SetFileTypeIndex(CurrentFilterIndex());
    // Disconnected before the destroy so that tearing the widget down does not call back into this
    // object; the loop below then lets GTK process the destruction, since no main loop runs
    // otherwise.
    g_signal_handlers_disconnect_by_data(FChooser, this);
    gtk_widget_destroy(FChooser);
    FChooser = nullptr;
    FFilters.clear();
    while (gtk_events_pending()) gtk_main_iteration();
    return confirmed;
  }

  String TypedFileName() const override {
    if (FChooser == nullptr) return TFileSaveDialog::TypedFileName();
    return TakeGString(gtk_file_chooser_get_current_name(GTK_FILE_CHOOSER(FChooser)));
  }

  void SetTypedFileName(const String& v) override {
    if (FChooser == nullptr) {
      TFileSaveDialog::SetTypedFileName(v);
      return;
    }
    gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(FChooser), Utf8(v).c_str());
  }

 private:
  // Gives the 1-based position of the chooser's current filter; when it is not among FFilters
  // (none selected, for example), the stored FileTypeIndex is kept.
  int32_t CurrentFilterIndex() const {
    GtkFileFilter* f = gtk_file_chooser_get_filter(GTK_FILE_CHOOSER(FChooser));
    for (size_t i = 0; i < FFilters.size(); ++i)
      if (FFilters[i] == f) return static_cast<int32_t>(i + 1);
    return FileTypeIndex();
  }

  // self is the dialog passed at connect time; the index is updated before TypeChanged so that
  // handlers see the new one.
  static void FilterChanged(GObject*, GParamSpec*, gpointer self) {
    auto* d = static_cast<TGtkFileSaveDialog*>(self);
    d->SetFileTypeIndex(d->CurrentFilterIndex());
    d->TypeChanged();
  }

  GtkWidget* FChooser = nullptr;
  std::vector<GtkFileFilter*> FFilters;
};

}  // namespace

void InstallGtkSaveDialog() {
  // Each call creates a new dialog object for the given owner.
  SetNativeSaveDialogFactory([](TComponent* AOwner) -> TFileSaveDialog* { return new TGtkFileSaveDialog(AOwner); });
}

}  // namespace kyn
