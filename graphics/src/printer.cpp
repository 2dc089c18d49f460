/*
 * Prints by drawing onto a Cairo PDF surface and writing the finished PDF to a file. BeginDoc
 * creates a job whose surface sends its output through Collect into an in-memory string. It scales
 * the context so that one unit is one printer dot, then hands that context to the canvas. NewPage
 * closes a page. EndDoc finishes the surface and writes the collected bytes to FFileName. Finish,
 * shared by EndDoc and Abort, detaches the canvas and drops the job. Printer() and SetPrinter
 * choose which printer is current through gCurrent.
 */
#include <cairo-pdf.h>
#include <cairo.h>

#include <cmath>
#include <string>

#include "kyn/graphics/printer.h"
#include "kyn/platform/streams.h"

namespace kyn {

// A job draws on a PDF surface whose unit is one printer dot; the PDF is
// collected in memory and written to the file at the end.
struct TPrinter::TJob {
  // Filled by Collect while the surface writes; complete only after cairo_surface_finish.
  std::string Pdf;
  cairo_surface_t* Surface = nullptr;
  cairo_t* Cr = nullptr;
  // Cr is checked for null because EndDoc destroys the context early and clears the pointer.
  ~TJob() {
    if (Cr) cairo_destroy(Cr);
    if (Surface) cairo_surface_destroy(Surface);
  }
};

namespace {

constexpr double kMMPerInch = 25.4;

// Appends each chunk Cairo writes and never reports an error, so output is limited only by memory.
cairo_status_t Collect(void* Closure, const unsigned char* Data, unsigned int Length) {
  static_cast<std::string*>(Closure)->append(reinterpret_cast<const char*>(Data), Length);
  return CAIRO_STATUS_SUCCESS;
}

// While null, Printer() returns its built-in instance.
TPrinter* gCurrent = nullptr;

}  // namespace

TPrinter::TPrinter() {
  FCanvas.Font().SetPixelsPerInch(FResolution);
  FCanvas.Font().SetSize(8);
}

// Detaches the canvas so it keeps no pointer to a context about to go away.
TPrinter::~TPrinter() { FCanvas.SetContext(nullptr); }

void TPrinter::SetResolution(int32_t Dpi) {
  if (FPrinting) throw EPrinterError("Cannot change the resolution during a print job");
  if (Dpi < 1 || Dpi > 2400) throw EPrinterError("Invalid printer resolution " + std::to_string(Dpi));
  FResolution = Dpi;
  // Saves the size and sets it again after the resolution changes, so the point size stays the
  // same and the pixel height follows the new dpi.
  const int32_t size = FCanvas.Font().Size();
  FCanvas.Font().SetPixelsPerInch(Dpi);
  FCanvas.Font().SetSize(size);
}

void TPrinter::SetPaperSize(double WidthMM, double HeightMM) {
  if (FPrinting) throw EPrinterError("Cannot change the paper size during a print job");
  if (!(WidthMM >= 10 && WidthMM <= 5000 && HeightMM >= 10 && HeightMM <= 5000))
    throw EPrinterError("Invalid paper size");
  FPaperW = WidthMM;
  FPaperH = HeightMM;
}

// For example, 210 mm at 300 dpi gives 210 / 25.4 * 300 = 2480.3, rounded to 2480 dots.
int32_t TPrinter::PageWidth() const { return static_cast<int32_t>(std::lround(FPaperW / kMMPerInch * FResolution)); }
int32_t TPrinter::PageHeight() const { return static_cast<int32_t>(std::lround(FPaperH / kMMPerInch * FResolution)); }

void TPrinter::BeginDoc() {
  if (FPrinting) throw EPrinterError("Printing in progress");
  auto job = std::make_unique<TJob>();
  const double ptW = FPaperW / kMMPerInch * 72.0, ptH = FPaperH / kMMPerInch * 72.0;
  job->Surface = cairo_pdf_surface_create_for_stream(Collect, &job->Pdf, ptW, ptH);
  job->Cr = cairo_create(job->Surface);
  // If this throws, the unique_ptr frees the job and the printer stays idle.
  if (cairo_status(job->Cr) != CAIRO_STATUS_SUCCESS) throw EPrinterError("Cannot start the print job");
  // At 300 dpi one unit becomes 0.24 pt, so canvas coordinates are printer dots.
  cairo_scale(job->Cr, 72.0 / FResolution, 72.0 / FResolution);
  FJob = std::move(job);
  FCanvas.SetContext(FJob->Cr);
  FPrinting = true;
  FPageNumber = 1;
}

void TPrinter::NewPage() {
  if (!FPrinting) throw EPrinterError("Printer is not printing");
  cairo_show_page(FJob->Cr);
  ++FPageNumber;
}

void TPrinter::Finish() {
  FCanvas.SetContext(nullptr);
  FJob.reset();
  FPrinting = false;
  FPageNumber = 0;
}

void TPrinter::EndDoc() {
  if (!FPrinting) throw EPrinterError("Printer is not printing");
  // The context goes first, then finishing the surface flushes the last output into Pdf.
  cairo_destroy(FJob->Cr);
  FJob->Cr = nullptr;
  cairo_surface_finish(FJob->Surface);
  const cairo_status_t st = cairo_surface_status(FJob->Surface);
  // Pdf is moved out before Finish, because resetting FJob destroys the string.
  const std::string pdf = std::move(FJob->Pdf);
  // Runs before any throw, so a failed PDF still leaves the printer idle.
  Finish();
  if (st != CAIRO_STATUS_SUCCESS) throw EPrinterError(std::string("Cannot produce the PDF: ") + cairo_status_to_string(st));
  TFileStream out(FFileName, fmCreate);
  out.Write(pdf.data(), static_cast<int64_t>(pdf.size()));
  out.Close();  // replaces the old file only now, and reports a failure
}

void TPrinter::Abort() {
  if (FPrinting) Finish();
}

// A canvas counts as a printer only while it is the current printer's canvas.
TDeviceKind TCanvas::DeviceKind() const { return this == &Printer().Canvas() ? dkPrinter : dkScreen; }

TPrinter& Printer() {
  static TPrinter builtIn;
  return gCurrent ? *gCurrent : builtIn;
}

TPrinter* SetPrinter(TPrinter* NewPrinter) {
  // Returns the printer that was in effect, which may be the built-in one, so passing it back
  // restores the previous state.
  TPrinter* old = &Printer();
  gCurrent = NewPrinter;
  return old;
}

}  // namespace kyn
