/*
 * Holds a process-wide dialog error code and an installable factory that makes native save
 * dialogs; CreateNativeSaveDialog uses that code to report why it returned null.
 */
#include "kyn/platform/dialogs.h"

#include <utility>

namespace kyn {

namespace {
uint32_t g_extendedError = 0;
TSaveDialogFactory g_saveDialogFactory;
}  // namespace

uint32_t CommDlgExtendedError() { return g_extendedError; }
void SetCommDlgExtendedError(uint32_t Code) { g_extendedError = Code; }

void SetNativeSaveDialogFactory(TSaveDialogFactory Factory) { g_saveDialogFactory = std::move(Factory); }

TFileSaveDialog* CreateNativeSaveDialog(TComponent* AOwner) {
  SetCommDlgExtendedError(0);
  if (!g_saveDialogFactory) {
    SetCommDlgExtendedError(cdErrNoNativeDialog);
    return nullptr;
  }
  TFileSaveDialog* d = g_saveDialogFactory(AOwner);
  // The factory may set its own code first; only a null returned without a code gets the generic
  // initialization error.
  if (d == nullptr && CommDlgExtendedError() == 0) SetCommDlgExtendedError(cdErrInitialization);
  return d;
}

}  // namespace kyn
