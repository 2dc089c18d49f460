// A program that shows the save dialog with the GTK back-end, for the tests
// that drive it in an X server. It prints "true" or "false", then FileName and
// FilterIndex, one per line.
//
//   savedialog_probe --params P [--name N] [--index I] [--state FILE] [--switch-to K]
//
// With --state, SIGUSR2 writes "typed=<name in the entry>" to FILE, and
// SIGUSR1 selects filter K of the open dialog (as a user would) and writes
// "switched=<name in the entry>". Existing files are overwritten without a
// question.
#include <glib-unix.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

#include "kyn/filesys/savedialog.h"
#include "kyn/gtk/savedialog.h"

namespace {

std::string g_state;
int g_switchTo = 0;

GtkFileChooser* OpenChooser() {
  GList* tops = gtk_window_list_toplevels();
  GtkFileChooser* found = nullptr;
  for (GList* l = tops; l != nullptr; l = l->next)
    if (GTK_IS_FILE_CHOOSER(l->data) && gtk_widget_get_visible(GTK_WIDGET(l->data))) found = GTK_FILE_CHOOSER(l->data);
  g_list_free(tops);
  return found;
}

void WriteState(const std::string& line) {
  const std::string tmp = g_state + ".tmp";
  {
    std::ofstream f(tmp);
    f << line << '\n';
  }
  std::rename(tmp.c_str(), g_state.c_str());
}

std::string TypedName(GtkFileChooser* c) {
  gchar* n = gtk_file_chooser_get_current_name(c);
  std::string s = n ? n : "";
  g_free(n);
  return s;
}

gboolean OnReport(gpointer) {
  if (GtkFileChooser* c = OpenChooser()) WriteState("typed=" + TypedName(c));
  return G_SOURCE_CONTINUE;
}

gboolean OnSwitch(gpointer) {
  if (GtkFileChooser* c = OpenChooser()) {
    GSList* filters = gtk_file_chooser_list_filters(c);
    if (gpointer f = g_slist_nth_data(filters, static_cast<guint>(g_switchTo - 1)))
      gtk_file_chooser_set_filter(c, GTK_FILE_FILTER(f));
    g_slist_free(filters);
    WriteState("switched=" + TypedName(c));
  }
  return G_SOURCE_CONTINUE;
}

}  // namespace

int main(int argc, char** argv) {
  kyn::TUnivSaveDialog dialog(nullptr);
  dialog.SetName(u"probe");
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string opt = argv[i], val = argv[i + 1];
    if (opt == "--params") dialog.SetParameters(kyn::Utf8ToString(val));
    else if (opt == "--name") dialog.SetFileName(kyn::Utf8ToString(val));
    else if (opt == "--index") dialog.SetFilterIndex(std::stoi(val));
    else if (opt == "--state") g_state = val;
    else if (opt == "--switch-to") g_switchTo = std::stoi(val);
  }
  dialog.SetOnOverwrite([](kyn::TUnivSaveDialog*, const kyn::String&, kyn::TModalResult& r) { r = kyn::mrYes; });
  kyn::InstallGtkSaveDialog();
  if (!g_state.empty()) {
    g_unix_signal_add(SIGUSR2, OnReport, nullptr);
    g_unix_signal_add(SIGUSR1, OnSwitch, nullptr);
  }
  try {
    const bool ok = dialog.Execute();
    std::cout << (ok ? "true" : "false") << '\n'
              << kyn::StringToUtf8(dialog.FileName()) << '\n'
              << dialog.FilterIndex() << std::endl;
  } catch (const std::exception& e) {
    std::cout << "error\n" << e.what() << std::endl;
    return 2;
  }
  return 0;
}

// GTK and the libraries below it keep caches for the life of the process;
// they are not this program's leaks. (Suppressions hold even when the
// environment asks for leak detection.)
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libgtk-3.so\nleak:libgdk-3.so\nleak:libglib-2.0.so\nleak:libgobject-2.0.so\n"
         "leak:libgio-2.0.so\nleak:libfontconfig.so\nleak:libpango\nleak:libharfbuzz.so\n"
         "leak:libcairo.so\nleak:libX11.so\nleak:libatk\nleak:libgdk_pixbuf\n";
}
