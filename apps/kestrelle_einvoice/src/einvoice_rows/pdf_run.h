#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "einvoice/batch.h"
#include "tax_invoice/renderer.h"
#include "tax_invoice/tax_invoice.h"

namespace einvoice_rows {

// Renders files of e-invoice documents to PDF tax invoices: each document is
// read, priced and checked as `check` does; one with an error is not
// rendered and its findings are reported instead.

// The renderer of the run, opened when the first document is to be rendered
// (a run of documents that all have errors never opens it or reads its
// fonts). Null, with `error` set, when it cannot be opened.
using RendererOpener = const tax_invoice::Renderer* (*)(std::string& error);

struct PdfRunOptions {
  einvoice::CheckOptions check;
  // One document's file (-o); "-" streams it to the run's output. Empty:
  // one file per document in `folder`.
  std::string output;
  std::string folder = ".";  // made when missing
  // The copies Rule 48 names that each document's PDF holds, one after
  // another; with `copy_files`, each in a file of its own, the original's
  // name followed by "-duplicate" or "-triplicate".
  std::vector<tax_invoice::InvoiceCopy> copies = {tax_invoice::InvoiceCopy::kOriginal};
  bool copy_files = false;
};

struct PdfRunSummary {
  einvoice::BatchSummary batch;
  std::size_t rendered = 0;  // PDFs in place (or streamed)
  std::size_t pages = 0;
  std::size_t not_written = 0;  // rendered, but their files could not be written
  // Where the run stopped before its end, and why ("in.jsonl:7, as
  // out/INV_7.pdf could not be written"); empty when it read every document.
  std::string stopped;
};

// Renders every valid document of `inputs`. Each file is written whole: to a
// temporary file in its folder, flushed to the disk and renamed into place,
// so that a file of that name is either the whole invoice or what was there
// before; the one file of -o that is a device or a pipe is written straight
// to it. An input is never written over. Findings, a line per file in place
// ("wrote") and a line per document whose file could not be written go to
// `report`, in the order of the documents; with output "-" the one PDF goes
// to `stream`. A file that cannot take its name (a folder has it) costs only
// its document; one that cannot be written (the disk is full) stops the run,
// with the files before it kept.
PdfRunSummary render_inputs(const std::vector<std::string>& inputs, const PdfRunOptions& options,
                            RendererOpener open_renderer, einvoice::ReportSink& report,
                            einvoice::ReportSink& stream);

// The file name of a document's PDF: its number with every character other
// than a letter, a digit or '-' (the '/' of "INV/2026/001" above all) made
// '_', and ".pdf". It names a file inside the folder, never one outside it.
std::string pdf_file_name(std::string_view document_number);

// The closing line of the report.
std::string pdf_summary_line(const PdfRunSummary& summary);

}  // namespace einvoice_rows
