// The save dialog's policy: the own-dialog path driven by handlers, and the
// native path driven by a scripted native dialog.
#include <gtest/gtest.h>

#include <deque>
#include <optional>

#include "kyn/filesys/savedialog.h"
#include "kyn/kynbase/errors.h"
#include "kyntest/tempdir.h"

namespace kyn {
namespace {

// What the scripted native dialog does when shown: the user types Name (or
// leaves the name as proposed when unset), picks type Index, and confirms or
// cancels; or the dialog fails with ExtError.
struct Showing {
  bool Confirm = true;
  std::optional<String> Name;
  int32_t Index = 0;
  uint32_t ExtError = 0;
};

// The settings each showing was given.
struct Seen {
  String Title, Folder, Name;
  int32_t Index;
  std::vector<TFileTypeItem> Types;
};

// Shared by every TScriptedDialog: each Execute pops one entry from the front, so a test queues
// one Showing per showing it expects; SetUp empties it.
std::deque<Showing> g_script;
// Execute appends before acting, so g_seen[i] is what the i-th showing in the test was offered.
std::vector<Seen> g_seen;

// Native save dialog that SetUp's factory hands out: it shows nothing, plays back the next entry
// of g_script and records what it was given in g_seen.
class TScriptedDialog : public TFileSaveDialog {
 public:
  using TFileSaveDialog::TFileSaveDialog;
  bool Execute() override {
    // The snapshot is taken before the script is applied, so it records what the caller
    // configured, not what the scripted user chose.
    g_seen.push_back({Title(), DefaultFolder(), FileName(), FileTypeIndex(), FileTypes()});
    const Showing s = g_script.front();
    g_script.pop_front();
    if (s.ExtError != 0) {
      // The name is changed before failing, so a test can check that TUnivSaveDialog keeps its own
      // name and does not read this one back after an error.
      SetFileName(u"never taken back");
      SetCommDlgExtendedError(s.ExtError);
      return false;
    }
    if (s.Name) SetFileName(*s.Name);
    // Name and Index are applied even when Confirm is false, so a cancelled showing still hands
    // back its name and type.
    if (s.Index != 0) SetFileTypeIndex(s.Index);
    return s.Confirm;
  }
  // Lets the tests raise the type-change event as the back-end would.
  void SelectType(int32_t ix) {
    // The index is set before the event is raised, so the handler reads the newly picked type.
    SetFileTypeIndex(ix);
    TypeChanged();
  }
};

class SaveDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    g_script.clear();
    g_seen.clear();
    // Every native showing after this gets a TScriptedDialog; TearDown sets the factory back to
    // nullptr so no later test inherits it.
    SetNativeSaveDialogFactory([](TComponent* owner) { return new TScriptedDialog(owner); });
    // Error messages name the component, as in Component "dlg": ...
    D.SetName(u"dlg");
  }
  void TearDown() override { SetNativeSaveDialogFactory(nullptr); }

  // Returns the message of an EKYNFileSysError that f throws, or "<no error>" when f returns;
  // other exception types reach gtest unchanged.
  std::string ErrorOf(const std::function<void()>& f) {
    try {
      f();
    } catch (const EKYNFileSysError& e) {
      return e.what();
    }
    return "<no error>";
  }

  // Constructed with the fixture, before SetUp names it.
  TUnivSaveDialog D{nullptr};
};

TEST_F(SaveDialog, StartsWithItsInitialValues) {
  EXPECT_TRUE(D.UseStandardDialog());
  EXPECT_EQ(D.FilterIndex(), 1);
  EXPECT_EQ(D.Parameters(), u"");
  EXPECT_EQ(D.FileName(), u"");
  EXPECT_EQ(D.ForbiddenDir(), u"");
  EXPECT_FALSE(D.OnFileSelect());
}

// One run of Execute on the own-dialog path: the user's answers in order and
// what Execute must end with.
struct OwnCase {
  const char* what;
  // One pair per OnFileSelect call, in order: the action and name the handler hands back.
  std::vector<std::pair<TModalResult, String>> selects;
  bool forbiddenHandler;
  // Consumed in order through at(), so a reply beyond the list throws out_of_range inside the
  // handler.
  std::vector<TModalResult> forbiddenReplies;
  int exists;  // -1: no OnFileCheck handler; else what the handler answers
  bool overwriteHandler;
  std::vector<TModalResult> overwriteReplies;
  bool result;
  // How many times OnFileSelect must have run, checked whether Execute returned or threw.
  size_t selectCalls;
  // When set, Execute must throw exactly this message and result is not checked.
  const char* error;
};

TEST_F(SaveDialog, OwnDialogFollowsTheStateTable) {
  // The forbidden folder is set as /FORBIDDEN, so bad counts as forbidden only because the prefix
  // match ignores case.
  const String ok = u"/data/ok.txt", bad = u"/forbidden/x.txt";
  // For example "forbidden, No asks again": select gives bad, the forbidden handler replies mrNo,
  // select runs again and gives ok, which is not forbidden and has no file check, so Execute
  // returns true after 2 selects.
  const std::vector<OwnCase> cases = {
      {"cancel", {{mrCancel, ok}}, false, {}, -1, false, {}, false, 1, nullptr},
      {"any action but OK cancels", {{mrYes, ok}}, false, {}, -1, false, {}, false, 1, nullptr},
      {"confirmed, nothing exists", {{mrOk, ok}}, false, {}, 0, false, {}, true, 1, nullptr},
      {"no check handler: nothing exists", {{mrOk, ok}}, false, {}, -1, false, {}, true, 1, nullptr},
      {"forbidden, no handler: accepted", {{mrOk, bad}}, false, {}, -1, false, {}, true, 1, nullptr},
      {"forbidden, Yes", {{mrOk, bad}}, true, {mrYes}, -1, false, {}, true, 1, nullptr},
      {"forbidden, No asks again", {{mrOk, bad}, {mrOk, ok}}, true, {mrNo}, -1, false, {}, true, 2, nullptr},
      {"forbidden, other reply asks again", {{mrOk, bad}, {mrCancel, ok}}, true, {mrOk}, -1, false, {}, false, 2,
       nullptr},
      {"forbidden, Cancel", {{mrOk, bad}}, true, {mrCancel}, -1, false, {}, false, 1, nullptr},
      {"forbidden Yes, then exists and Yes", {{mrOk, bad}}, true, {mrYes}, 1, true, {mrYes}, true, 1, nullptr},
      {"overwrite Yes", {{mrOk, ok}}, false, {}, 1, true, {mrYes}, true, 1, nullptr},
      {"overwrite No asks again", {{mrOk, ok}, {mrOk, ok}}, false, {}, 1, true, {mrNo, mrYes}, true, 2, nullptr},
      {"overwrite Cancel", {{mrOk, ok}}, false, {}, 1, true, {mrCancel}, false, 1, nullptr},
      {"overwrite invalid reply", {{mrOk, ok}}, false, {}, 1, true, {mrOk}, false, 1,
       "Component \"dlg\": Invalid reply argument from overwrite dialog"},
      {"exists, no overwrite handler", {{mrOk, ok}}, false, {}, 1, false, {}, false, 1,
       "Component \"dlg\": Overwrite dialog is not assigned"},
  };
  for (const OwnCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh dialog per case keeps handlers and counters from leaking into the next case.
    TUnivSaveDialog d(nullptr);
    d.SetName(u"dlg");
    d.SetUseStandardDialog(false);
    d.SetForbiddenDir(u"/FORBIDDEN");
    size_t selectCalls = 0, forbiddenCalls = 0, overwriteCalls = 0;
    d.SetOnFileSelect([&](TUnivSaveDialog* s, const String& params, TModalResult& action, String& name) {
      EXPECT_EQ(s, &d);
      EXPECT_EQ(params, u"p=1");
      // Each call starts with action mrCancel, so a handler that leaves the action alone cancels.
      EXPECT_EQ(action, mrCancel);
      // ASSERT in a void lambda only returns from the lambda, so an extra call fails the test
      // without indexing past the list.
      ASSERT_LT(selectCalls, c.selects.size());
      action = c.selects[selectCalls].first;
      name = c.selects[selectCalls].second;
      ++selectCalls;
    });
    d.SetParameters(u"p=1");
    if (c.forbiddenHandler)
      d.SetOnForbiddenDir([&](TUnivSaveDialog*, const String& path, TModalResult& reply) {
        // The handler gets the folder part with its trailing separator, not the whole file name.
        EXPECT_EQ(path, u"/forbidden/");
        // The forbidden reply starts as mrYes and the overwrite reply below as mrNo; leaving
        // either unchanged accepts that default.
        EXPECT_EQ(reply, mrYes);
        reply = c.forbiddenReplies.at(forbiddenCalls++);
      });
    if (c.exists >= 0)
      d.SetOnFileCheck([&](TUnivSaveDialog*, const String&, bool& exists) {
        // exists starts false, which is also what Execute assumes when no OnFileCheck handler is
        // set.
        EXPECT_FALSE(exists);
        exists = c.exists == 1;
      });
    if (c.overwriteHandler)
      d.SetOnOverwrite([&](TUnivSaveDialog*, const String&, TModalResult& reply) {
        EXPECT_EQ(reply, mrNo);
        reply = c.overwriteReplies.at(overwriteCalls++);
      });
    if (c.error) {
      EXPECT_EQ(ErrorOf([&] { d.Execute(); }), c.error);
    } else {
      EXPECT_EQ(d.Execute(), c.result);
    }
    EXPECT_EQ(selectCalls, c.selectCalls);
  }
}

TEST_F(SaveDialog, OwnDialogWithoutHandlerIsAnError) {
  D.SetUseStandardDialog(false);
  EXPECT_EQ(ErrorOf([&] { D.Execute(); }), "Component \"dlg\": File select dialog is not assigned");
}

TEST_F(SaveDialog, TheChoiceCarriesOverToTheNextExecute) {
  D.SetUseStandardDialog(false);
  std::vector<String> offered;
  D.SetOnFileSelect([&](TUnivSaveDialog*, const String&, TModalResult& action, String& name) {
    offered.push_back(name);
    // offered.size() is 1 on the first call and 2 on the second, giving run1.txt then run2.txt in
    // a folder that does not exist.
    name = u"/no-such-kyn-folder/run" + String(1, static_cast<char16_t>(u'0' + offered.size())) + u".txt";
    action = mrOk;
  });
  EXPECT_TRUE(D.Execute());
  EXPECT_TRUE(D.Execute());
  // The first call is offered the empty initial name, the second the name the first call chose.
  EXPECT_EQ(offered, (std::vector<String>{u"", u"/no-such-kyn-folder/run1.txt"}));

  // The native dialog starts from the last name and type, confirmed or not.
  D.SetUseStandardDialog(true);
  // The first showing cancels but sets a name and type 3; the second confirms and keeps whatever
  // it was proposed.
  g_script = {{false, u"/no-such-kyn-folder/cancelled.txt", 3}, {true, std::nullopt, 0}};
  EXPECT_FALSE(D.Execute());
  EXPECT_EQ(D.FileName(), u"/no-such-kyn-folder/cancelled.txt");
  EXPECT_EQ(D.FilterIndex(), 3);
  EXPECT_TRUE(D.Execute());
  EXPECT_EQ(g_seen[1].Name, u"/no-such-kyn-folder/cancelled.txt");
  EXPECT_EQ(g_seen[1].Index, 3);
}

TEST_F(SaveDialog, NativeDialogIsConfiguredFromParameters) {
  // Keys match whatever their case; the filter alternates display name and mask, and a trailing
  // piece without a mask is dropped.
  D.SetParameters(u"Filter=\"Text (*.txt)|*.txt|All|*.*|Extra\" caption=\"Save it\" initialdir=/home/u");
  D.SetFileName(u"start.txt");
  D.SetFilterIndex(2);
  g_script = {{true, u"/no-such-kyn-folder/x.txt", 0}};
  EXPECT_TRUE(D.Execute());
  ASSERT_EQ(g_seen.size(), 1u);
  EXPECT_EQ(g_seen[0].Title, u"Save it");
  EXPECT_EQ(g_seen[0].Folder, u"/home/u");
  EXPECT_EQ(g_seen[0].Name, u"start.txt");
  EXPECT_EQ(g_seen[0].Index, 2);
  ASSERT_EQ(g_seen[0].Types.size(), 2u);  // the odd last piece is ignored
  EXPECT_EQ(g_seen[0].Types[1].DisplayName, u"All");
  EXPECT_EQ(g_seen[0].Types[1].FileMask, u"*.*");
}

TEST_F(SaveDialog, ForcedExtensionReplacesFromTheFirstFullStop) {
  D.SetParameters(u"ext=dat");
  // From report.old.txt everything from the first full stop of the file name on is replaced,
  // giving report.dat.
  g_script = {{true, u"/home/u/report.old.txt", 0}};
  EXPECT_TRUE(D.Execute());
  EXPECT_EQ(D.FileName(), u"/home/u/report.dat");
  // A cancel still takes the name back and forces the extension on it.
  g_script = {{false, u"", 0}};
  EXPECT_FALSE(D.Execute());
  // An empty name taken back from a cancel still gets the forced extension, leaving just .dat.
  EXPECT_EQ(D.FileName(), u".dat");
}

TEST_F(SaveDialog, NativeFailureIsAnErrorAndKeepsTheChoice) {
  D.SetFileName(u"keep.txt");
  D.SetFilterIndex(2);
  g_script = {{false, std::nullopt, 0, cdErrInitialization}};
  EXPECT_EQ(ErrorOf([&] { D.Execute(); }), "Component \"dlg\": Error in standard dialog (errnum = $0002).");
  EXPECT_EQ(D.FileName(), u"keep.txt");
  EXPECT_EQ(D.FilterIndex(), 2);

  // Without a factory there is no native dialog, and Execute reports errnum $FFFF instead.
  SetNativeSaveDialogFactory(nullptr);
  EXPECT_EQ(ErrorOf([&] { D.Execute(); }), "Component \"dlg\": Error in standard dialog (errnum = $FFFF).");
  // The dialog of each showing is released: nothing stays owned.
  EXPECT_EQ(D.ComponentCount(), 0);
}

TEST_F(SaveDialog, NativeOverwriteCheckAsksTheFileSystem) {
  const kyntest::TempDir dir("sd");
  // Real files are used because the native path asks the file system whether the chosen name
  // exists.
  const String existing = Utf8ToString(dir.Put("exists.txt", "x"));
  const String fresh = Utf8ToString(dir.File("fresh.txt"));

  std::vector<String> asked;
  D.SetOnOverwrite([&](TUnivSaveDialog*, const String& name, TModalResult& reply) {
    asked.push_back(name);
    // The first ask replies mrNo, so the dialog is shown again; fresh.txt does not exist, so there
    // is no second ask.
    reply = asked.size() == 1 ? mrNo : mrYes;
  });
  g_script = {{true, existing, 0}, {true, fresh, 0}};
  EXPECT_TRUE(D.Execute());
  EXPECT_EQ(asked, std::vector<String>{existing});
  EXPECT_EQ(D.FileName(), fresh);
  EXPECT_EQ(g_seen[1].Name, existing);  // shown again from the name just chosen
}

TEST_F(SaveDialog, ForbiddenDirIsACaseBlindTextPrefix) {
  D.SetForbiddenDir(u"d:\\data");
  const std::vector<std::pair<String, bool>> cases = {
      {u"D:\\DATA\\", true}, {u"d:\\data\\sub\\", true}, {u"d:\\database\\", true},
      {u"d:\\dat\\", false}, {u"c:\\data\\", false},      {u"", false},
  };
  for (const auto& [path, forbidden] : cases) EXPECT_EQ(D.IsForbiddenDir(path), forbidden) << StringToUtf8(path);
  D.SetForbiddenDir(u"");
  // An empty ForbiddenDir forbids nothing.
  EXPECT_FALSE(D.IsForbiddenDir(u"d:\\data\\"));
}

TEST_F(SaveDialog, ForbiddenWindowsPathIsQuestioned) {
  D.SetUseStandardDialog(false);
  D.SetForbiddenDir(u"d:\\data");
  D.SetOnFileSelect([](TUnivSaveDialog*, const String&, TModalResult& a, String& n) {
    a = mrOk;
    n = u"D:\\DATA\\x.txt";
  });
  // mrCancel from the forbidden handler makes Execute return false without selecting again.
  TModalResult reply = mrCancel;
  String askedPath;
  D.SetOnForbiddenDir([&](TUnivSaveDialog*, const String& p, TModalResult& r) {
    askedPath = p;
    r = reply;
  });
  EXPECT_FALSE(D.Execute());
  // The folder is passed as the user typed it, case and trailing backslash included.
  EXPECT_EQ(askedPath, u"D:\\DATA\\");
}

TEST_F(SaveDialog, ExtractsParameters) {
  // Width=" 42px" gives 42 past the leading space and trailing text, scale=1,5e2 gives 150 with a
  // comma as decimal mark, and none=abc gives 0.
  D.SetParameters(u"Width=\" 42px\" scale=1,5e2 neg=-7 none=abc name=\"a b\" empty=\"\"");
  EXPECT_EQ(D.ExtractParamAsInt(u"width"), 42);
  EXPECT_EQ(D.ExtractParamAsInt(u"neg"), -7);
  EXPECT_EQ(D.ExtractParamAsInt(u"none"), 0);
  EXPECT_DOUBLE_EQ(D.ExtractParamAsDouble(u"scale"), 150.0);
  EXPECT_EQ(D.ExtractParamAsString(u"NAME"), u"a b");
  EXPECT_EQ(D.ExtractParamAsString(u"missing"), u"");
  // An empty quoted value counts as unspecified for a number, while a missing key read as a string
  // just gives "".
  EXPECT_EQ(ErrorOf([&] { D.ExtractParamAsInt(u"empty"); }),
            "Component \"dlg\": empty is not specified in property Parameters");
  EXPECT_EQ(ErrorOf([&] { D.ExtractParamAsDouble(u"Missing"); }),
            "Component \"dlg\": Missing is not specified in property Parameters");
}

TEST_F(SaveDialog, TypeChangeGivesTheTypedNameTheTypesExtension) {
  struct Case {
    const char* what;
    String typed, fileName;
    int32_t index;
    String expected;
  };
  const std::vector<Case> cases = {
      {"typed name changes", u"data.txt", u"", 2, u"data.csv"},
      {"all files leaves it", u"data.txt", u"", 3, u"data.txt"},
      {"last full stop only", u"a.b.txt", u"", 2, u"a.b.csv"},
      {"no extension: appended", u"data", u"", 2, u"data.csv"},
      {"empty typed name: the file name part", u"", u"/home/u/old.txt", 2, u"old.csv"},
      {"nothing at all", u"", u"", 2, u""},
  };
  // A dialog with an entry field, as an open native dialog has.
  struct Entry : TScriptedDialog {
    using TScriptedDialog::TScriptedDialog;
    String text;
    // The type-change handler reads and writes this entry field instead of FileName.
    String TypedFileName() const override { return text; }
    void SetTypedFileName(const String& v) override { text = v; }
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Entry e(nullptr);
    // Indexes are 1-based: 2 picks CSV and 3 picks All, whose mask has no single extension.
    e.FileTypes() = {{u"Text", u"*.txt"}, {u"CSV", u"*.csv"}, {u"All", u"*.*"}};
    e.SetFileName(c.fileName);
    e.text = c.typed;
    // D's handler works on the sender it is given, not on a dialog of its own.
    e.SetOnTypeChange([&](TObject* s) { D.SaveDiagTypeChange(s); });
    e.SelectType(c.index);
    EXPECT_EQ(e.text, c.expected);
  }
}

}  // namespace
}  // namespace kyn
