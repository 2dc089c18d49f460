/*
 * Crosshair and date/time label settings live here; each setter stores a value and reports through
 * Changed, which does nothing until a handler is installed. The date/time separators, year length,
 * month name and date-for-time setters share SetIfChanged, so repeating their current value is
 * silent. Copying works one way round: AssignTo on a matching destination hands over to that
 * destination's Assign, so the field list lives only in Assign.
 */
#include "kyn/chart/crosshair.h"

#include <algorithm>

namespace kyn {

// ---------------------------------------------------------------- TCrossHair

void TCrossHair::Changed() {
  if (FOnChange) FOnChange(this);
}

void TCrossHair::SetCrossHPosX(double v) { FPosX = v; Changed(); }
void TCrossHair::SetCrossHPosY(double v) { FPosY = v; Changed(); }
void TCrossHair::SetCrossHColor(TColor v) { FColor = v; Changed(); }
void TCrossHair::SetCrossHMode(TCrossHMode v) { FMode = v; Changed(); }
void TCrossHair::SetCrossHLineType(TPenStyle v) { FLineType = v; Changed(); }
void TCrossHair::SetCrossHLineWid(int32_t v) { FLineWid = v; Changed(); }
// Out-of-range layers are pulled to the nearest end, 0 becoming 1 and 5 becoming 2, and the change
// is reported even when the clamped value equals the stored one.
void TCrossHair::SetCrossHLayer(int32_t v) { FLayer = std::clamp(v, 1, 2); Changed(); }

void TCrossHair::SetPos(double xpos, double ypos) {
  // A NaN on either side makes != true, so a NaN position is stored and reported on every call,
  // never skipped as unchanged.
  if (xpos != FPosX || ypos != FPosY) {
    FPosX = xpos;
    FPosY = ypos;
    Changed();
  }
}

void TCrossHair::Assign(const TPersistent* Source) {
  const auto* s = dynamic_cast<const TCrossHair*>(Source);
  if (!s) return TPersistent::Assign(Source);
  FPosX = s->FPosX;
  FPosY = s->FPosY;
  FColor = s->FColor;
  FMode = s->FMode;
  FLineType = s->FLineType;
  FLineWid = s->FLineWid;
  FLayer = s->FLayer;
  // The handler is copied with the values, so the target reports later changes to the source's
  // handler; Assign itself calls no Changed.
  FOnChange = s->FOnChange;
}

void TCrossHair::AssignTo(TPersistent* Dest) const {
  // dynamic_cast also matches a destination derived from TCrossHair, which then receives only the
  // crosshair fields.
  if (auto* d = dynamic_cast<TCrossHair*>(Dest)) return d->Assign(this);
  TPersistent::AssignTo(Dest);
}

// ---------------------------------------------------------------- TDTLabel

void TDTLabel::Changed() {
  if (FOnChange) FOnChange(this);
}

namespace {
// Stores v and notifies only when it differs from the stored value.
template <typename T>
void SetIfChanged(T& field, T v, TDTLabel& owner) {
  // The comparison uses the field type's ==, so for char16_t and the enums only an exact value
  // match is silent.
  if (field == v) return;
  field = v;
  owner.Changed();
}
}  // namespace

void TDTLabel::SetTimeFormat(TTimeFormat v) { FTimeFormat = v; Changed(); }
void TDTLabel::SetDAteOrder(TDateOrder v) { FDateOrder = v; Changed(); }
void TDTLabel::SetDateSeparator(char16_t v) { SetIfChanged(FDateSeparator, v, *this); }
void TDTLabel::SetTimeSeparator(char16_t v) { SetIfChanged(FTimeSeparator, v, *this); }
void TDTLabel::SetYearLength(TYearLength v) { SetIfChanged(FYearLength, v, *this); }
void TDTLabel::SetMonthName(bool v) { SetIfChanged(FMonthName, v, *this); }
void TDTLabel::SetDateForTime(TDateForTime v) { SetIfChanged(FDateForTime, v, *this); }

void TDTLabel::Assign(const TPersistent* Source) {
  const auto* s = dynamic_cast<const TDTLabel*>(Source);
  if (!s) return TPersistent::Assign(Source);
  FTimeFormat = s->FTimeFormat;
  FDateSeparator = s->FDateSeparator;
  FTimeSeparator = s->FTimeSeparator;
  FYearLength = s->FYearLength;
  FMonthName = s->FMonthName;
  FDateOrder = s->FDateOrder;
  FDateForTime = s->FDateForTime;
  FOnChange = s->FOnChange;
}

void TDTLabel::AssignTo(TPersistent* Dest) const {
  if (auto* d = dynamic_cast<TDTLabel*>(Dest)) return d->Assign(this);
  TPersistent::AssignTo(Dest);
}

}  // namespace kyn
