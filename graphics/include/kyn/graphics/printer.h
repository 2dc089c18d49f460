// The printer: a stand-in that prints into a PDF file through Cairo.
//
// Printer() is the current printer. Set FileName, call BeginDoc, draw on
// Canvas() (device pixels at Resolution() dots per inch on a page of
// PageWidth() x PageHeight() pixels, A4 by default), NewPage for each further
// page, and EndDoc, which writes the PDF file. Drawing on the canvas outside a
// print job does nothing. The canvas answers dkPrinter to DeviceKind, in a job
// and outside one, whichever printer it belongs to; so does the canvas that a
// printer class returns from Canvas() while that printer is the current one.
// The canvas object stays the same for the printer's life, so code can also
// recognise the current printer's output by comparing canvases.
//
// BeginDoc during a job, NewPage or EndDoc outside one raise EPrinterError;
// a file that cannot be written raises the file layer's error at EndDoc.
#pragma once

#include <memory>
#include <string>

#include "kyn/graphics/cairocanvas.h"
#include "kyn/platform/exceptions.h"

namespace kyn {

class EPrinterError : public Exception { using Exception::Exception; };

class TPrinter {
 public:
  TPrinter();
  virtual ~TPrinter();
  TPrinter(const TPrinter&) = delete;
  TPrinter& operator=(const TPrinter&) = delete;

  virtual TCanvas& Canvas() { return FCanvas; }

  const String& FileName() const { return FFileName; }
  void SetFileName(const String& v) { FFileName = v; }
  // Dots per inch (1..2400, default 300) and paper size in millimetres
  // (default 210 x 297); both only outside a print job.
  int32_t Resolution() const { return FResolution; }
  void SetResolution(int32_t Dpi);
  void SetPaperSize(double WidthMM, double HeightMM);
  int32_t PageWidth() const;
  int32_t PageHeight() const;

  bool Printing() const { return FPrinting; }
  int32_t PageNumber() const { return FPageNumber; }
  virtual void BeginDoc();
  virtual void NewPage();
  virtual void EndDoc();
  // Ends the job without writing anything.
  virtual void Abort();

 private:
  struct TJob;
  void Finish();

  // A Cairo canvas (on the job's PDF surface) that is a printer's also
  // without a job.
  class TPrinterCanvas : public TCairoCanvas {
   public:
    TDeviceKind DeviceKind() const override { return dkPrinter; }
  };

  TPrinterCanvas FCanvas;
  String FFileName;
  int32_t FResolution = 300;
  double FPaperW = 210.0;
  double FPaperH = 297.0;
  bool FPrinting = false;
  int32_t FPageNumber = 0;
  std::unique_ptr<TJob> FJob;
};

// The current printer.
TPrinter& Printer();
// Makes NewPrinter (not owned; null for the built-in one) the current printer
// and returns the previous one.
TPrinter* SetPrinter(TPrinter* NewPrinter);

}  // namespace kyn
