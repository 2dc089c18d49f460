// Settings objects that charts embed: the crosshair and the formatting of
// date and time axis labels. They hold settings only; drawing them is the
// owning chart's business.
//
// Every setter notifies through Changed (which calls OnChange with the object
// as sender when one is installed). The crosshair's setters and
// SetTimeFormat/SetDAteOrder notify on every call; the other date/time
// setters only when the value changes. Assign copies everything, OnChange
// included, without notifying; it accepts only an object of the same class
// and raises the platform's assignment error for anything else.
#pragma once

#include <cstdint>

#include "kyn/graphics/canvas.h"
#include "kyn/kynbase/types.h"

namespace kyn {

class TCrossHair : public TPersistent {
 public:
  String ClassName() const override { return u"TCrossHair"; }
  void AssignTo(TPersistent* Dest) const override;
  void Assign(const TPersistent* Source) override;

  double PosX() const { return FPosX; }
  double PosY() const { return FPosY; }
  TColor Color() const { return FColor; }
  TCrossHMode Mode() const { return FMode; }
  TPenStyle LineType() const { return FLineType; }
  int32_t LineWid() const { return FLineWid; }
  int32_t Layer() const { return FLayer; }
  const TNotifyEvent& OnChange() const { return FOnChange; }

  void SetCrossHPosX(double v);
  void SetCrossHPosY(double v);
  void SetCrossHColor(TColor v);
  void SetCrossHMode(TCrossHMode v);
  void SetCrossHLineType(TPenStyle v);
  void SetCrossHLineWid(int32_t v);
  // Clamped to 1..2.
  void SetCrossHLayer(int32_t v);
  void SetOnChange(TNotifyEvent v) { FOnChange = std::move(v); }
  // Both coordinates at once; notifies once, and only when one differs.
  void SetPos(double xpos, double ypos);
  void Changed();

 private:
  double FPosX = 0;
  double FPosY = 0;
  TColor FColor = 0;
  TCrossHMode FMode = chOff;
  TPenStyle FLineType = psSolid;
  int32_t FLineWid = 0;
  int32_t FLayer = 0;
  TNotifyEvent FOnChange;
};

class TDTLabel : public TPersistent {
 public:
  String ClassName() const override { return u"TDTLabel"; }
  void AssignTo(TPersistent* Dest) const override;
  void Assign(const TPersistent* Source) override;

  TTimeFormat TimeFormat() const { return FTimeFormat; }
  char16_t DateSeparator() const { return FDateSeparator; }
  char16_t TimeSeparator() const { return FTimeSeparator; }
  TYearLength YearLength() const { return FYearLength; }
  bool MonthName() const { return FMonthName; }
  TDateOrder DateOrder() const { return FDateOrder; }
  TDateForTime DateForTime() const { return FDateForTime; }
  const TNotifyEvent& OnChange() const { return FOnChange; }

  void SetTimeFormat(TTimeFormat v);
  void SetDateSeparator(char16_t v);
  void SetTimeSeparator(char16_t v);
  void SetYearLength(TYearLength v);
  void SetMonthName(bool v);
  void SetDAteOrder(TDateOrder v);
  void SetDateForTime(TDateForTime v);
  void SetOnChange(TNotifyEvent v) { FOnChange = std::move(v); }
  void Changed();

 private:
  TTimeFormat FTimeFormat = tfHHMMSS;
  char16_t FDateSeparator = 0;
  char16_t FTimeSeparator = 0;
  TYearLength FYearLength = ylNone;
  bool FMonthName = false;
  TDateOrder FDateOrder = doMMDDYY;
  TDateForTime FDateForTime = dtNone;
  TNotifyEvent FOnChange;
};

}  // namespace kyn
