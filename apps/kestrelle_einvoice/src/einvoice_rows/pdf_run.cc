#include "einvoice_rows/pdf_run.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <span>
#include <unordered_set>
#include <utility>

#include "base/exit_status.h"
#include "einvoice/price.h"
#include "einvoice/writer.h"
#include "einvoice_rows/from_document.h"

namespace einvoice_rows {

using tax_invoice::Fonts;
using tax_invoice::RenderedTaxInvoice;
using tax_invoice::Renderer;

using base::kExitCannotCreate;
using base::kExitDataError;
using base::kExitFontUnreadable;
using base::kExitOutputError;

namespace {

using einvoice::BatchSummary;
using einvoice::Finding;
using einvoice::ReportSink;
using einvoice::worsen;

std::string error_text(int error) { return std::strerror(error); }

// Files of one folder, each written to a temporary name beside it and
// renamed into place in groups: one flush of the file system per group
// makes the files' contents durable before any of them takes its name, at
// a fraction of the cost of flushing each file.
class OutputFolder {
 public:
  ~OutputFolder() {
    for (const Staged& file : staged_) ::unlinkat(folder_, file.temp.c_str(), 0);
    if (folder_ >= 0) ::close(folder_);
  }

  bool open(const std::string& path, bool make, std::string& failure, int& status) {
    path_ = path;
    if (make && ::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) {
      failure = path + ": cannot create the folder: " + error_text(errno) + "\n";
      status = kExitCannotCreate;
      return false;
    }
    folder_ = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder_ < 0) {
      failure = path + ": cannot open the folder: " + error_text(errno) + "\n";
      status = kExitCannotCreate;
      return false;
    }
    return true;
  }

  // The path a name of the folder is shown as.
  std::string shown(const std::string& name) const {
    return path_ == "." ? name : path_ + (path_.back() == '/' ? "" : "/") + name;
  }

  bool stage(const std::string& name, std::span<const std::uint8_t> bytes, std::string& failure,
             int& status) {
    std::string temp;
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
      temp =
          "." + name + "." + std::to_string(::getpid()) + "-" + std::to_string(counter_++) + ".tmp";
      fd = ::openat(folder_, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd < 0 && (errno != EEXIST || attempt > 100)) {
        failure = shown(name) + ": cannot create: " + error_text(errno) + "\n";
        status = kExitCannotCreate;
        return false;
      }
    }
    staged_.push_back(Staged{std::move(temp), name});
    staged_bytes_ += bytes.size();
    while (!bytes.empty()) {
      const ssize_t wrote = ::write(fd, bytes.data(), bytes.size());
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote <= 0) {
        failure = shown(name) + ": cannot write: " + error_text(wrote < 0 ? errno : ENOSPC) + "\n";
        status = kExitOutputError;
        ::close(fd);
        return false;
      }
      bytes = bytes.subspan(static_cast<std::size_t>(wrote));
    }
    if (::close(fd) != 0) {
      failure = shown(name) + ": cannot write: " + error_text(errno) + "\n";
      status = kExitOutputError;
      return false;
    }
    return true;
  }

  bool group_full() const { return staged_.size() >= 256 || staged_bytes_ >= (32u << 20); }

  // Flushes the staged files to the disk and gives each its name. A name
  // that is one of the run's inputs is refused, and that file dropped.
  bool publish(const std::set<std::pair<dev_t, ino_t>>& inputs, std::string& failure, int& status) {
    if (staged_.empty()) return true;
    if (::syncfs(folder_) != 0) {
      failure = path_ + ": cannot write: " + error_text(errno) + "\n";
      status = kExitOutputError;
      return false;
    }
    bool ok = true;
    for (const Staged& file : staged_) {
      // A name not yet taken can be no input: it is given in one call, and
      // only a name already there is looked at before it is replaced.
      if (::renameat2(folder_, file.temp.c_str(), folder_, file.name.c_str(), RENAME_NOREPLACE) ==
          0) {
        continue;
      }
      struct stat target;
      if (!inputs.empty() && ::fstatat(folder_, file.name.c_str(), &target, 0) == 0 &&
          inputs.count({target.st_dev, target.st_ino}) != 0) {
        ::unlinkat(folder_, file.temp.c_str(), 0);
        failure += shown(file.name) + ": is an input; pdf never writes over its input\n";
        status = kExitCannotCreate;
        ok = false;
        continue;
      }
      if (::renameat(folder_, file.temp.c_str(), folder_, file.name.c_str()) != 0) {
        failure += shown(file.name) + ": cannot create: " + error_text(errno) + "\n";
        status = kExitCannotCreate;
        ::unlinkat(folder_, file.temp.c_str(), 0);
        ok = false;
      }
    }
    staged_.clear();
    staged_bytes_ = 0;
    if (ok && ::fsync(folder_) != 0) {
      failure = path_ + ": cannot write: " + error_text(errno) + "\n";
      status = kExitOutputError;
      return false;
    }
    return ok;
  }

 private:
  struct Staged {
    std::string temp, name;
  };
  std::string path_;
  int folder_ = -1;
  std::vector<Staged> staged_;
  std::size_t staged_bytes_ = 0;
  unsigned long counter_ = 0;
};

// The files the run reads, so that no output replaces one of them.
std::set<std::pair<dev_t, ino_t>> input_files(const std::vector<std::string>& inputs) {
  std::set<std::pair<dev_t, ino_t>> files;
  for (const std::string& input : inputs) {
    struct stat info;
    if (input != "-" && ::stat(input.c_str(), &info) == 0) files.insert({info.st_dev, info.st_ino});
  }
  return files;
}

// A name not yet given in this run: "INV_1.pdf", then "INV_1-2.pdf"...
std::string unused_name(std::string_view number, std::unordered_set<std::string>& used) {
  std::string name = pdf_file_name(number);
  if (used.insert(name).second) return name;
  const std::string stem = name.substr(0, name.size() - 4);
  for (std::size_t n = 2;; ++n) {
    name = stem + "-" + std::to_string(n) + ".pdf";
    if (used.insert(name).second) return name;
  }
}

std::string plural(std::size_t count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

}  // namespace

std::string pdf_file_name(std::string_view document_number) {
  constexpr std::size_t kLongest = 120;
  std::string name;
  for (const char c : document_number.substr(0, kLongest)) {
    const bool kept =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    name += kept ? c : '_';
  }
  // Neither empty nor read as an option by the next program.
  if (name.empty() || name.front() == '-') name.insert(name.begin(), '_');
  return name + ".pdf";
}

std::string pdf_summary_line(const PdfRunSummary& summary) {
  return plural(summary.batch.documents, "document", "documents") + ": " +
         std::to_string(summary.rendered) + " rendered (" + plural(summary.pages, "page", "pages") +
         "), " + std::to_string(summary.batch.with_errors) +
         " with errors not rendered. Rendered on this machine: a printed invoice is a registered "
         "e-invoice only with the portal's IRN and signed QR code on it.\n";
}

PdfRunSummary render_inputs(const std::vector<std::string>& inputs, const PdfRunOptions& options,
                            RendererOpener open_renderer, ReportSink& report, ReportSink& stream) {
  PdfRunSummary summary;
  BatchSummary& batch = summary.batch;
  const bool one_file = !options.output.empty();
  const bool to_stream = options.output == "-";

  std::string failure;
  int status = 0;
  const auto fail = [&] {
    worsen(batch, status);
    if (!failure.empty() && !report.write(failure)) worsen(batch, kExitOutputError);
    failure.clear();
  };

  OutputFolder folder;
  std::string one_name;
  if (!to_stream) {
    std::string path = options.folder;
    if (one_file) {
      const std::size_t slash = options.output.rfind('/');
      path = slash == std::string::npos ? "." : options.output.substr(0, slash + 1);
      one_name = slash == std::string::npos ? options.output : options.output.substr(slash + 1);
      if (one_name.empty() || one_name == "." || one_name == "..") {
        failure = options.output + ": names a folder, not a file\n";
        status = kExitCannotCreate;
        fail();
        return summary;
      }
    }
    if (!folder.open(path, !one_file, failure, status)) {
      fail();
      return summary;
    }
  }
  const std::set<std::pair<dev_t, ino_t>> inputs_read = input_files(inputs);

  const Renderer* renderer = nullptr;
  const Fonts* fonts = nullptr;
  std::unordered_set<std::string> used_names;
  std::vector<std::uint8_t> streamed;
  std::string lines, one_line;
  bool stopped = false;
  const auto flush_lines = [&] {
    if (lines.empty()) return true;
    const bool ok = report.write(lines);
    lines.clear();
    if (!ok) worsen(batch, kExitOutputError);
    return ok;
  };

  const BatchSummary read = einvoice::for_each_document(
      inputs, options.check, report, [&](einvoice::RunDocument& document) {
        for (const Finding& finding : document.findings) {
          if (!einvoice::is_uncomputed_notice(finding)) {
            einvoice::append_finding_line(lines, document.label, finding);
          }
        }
        if (!document.read || einvoice::has_error(document.findings)) {
          return lines.size() < (64u << 10) || flush_lines();
        }
        if (one_file && summary.rendered > 0) {
          failure = document.label + ": -o writes the PDF of one document, and this is a " +
                    "second; give --out-dir DIR to write one file per document\n";
          status = kExitDataError;
          stopped = true;
          summary.rendered = 0;  // nothing is written
          summary.pages = 0;
          return false;
        }
        if (fonts == nullptr) {
          std::string error;
          renderer = open_renderer(error);
          if (renderer != nullptr) fonts = renderer->process_fonts(error);
          if (fonts == nullptr) {
            failure = "Error: " + error + "\n";
            status = kExitFontUnreadable;
            stopped = true;
            return false;
          }
        }
        einvoice::fill_in(document.doc, document.pricing);
        RenderedTaxInvoice pdf = renderer->render(tax_invoice_from_document(document.doc), *fonts);
        for (const std::string& finding : pdf.findings) {
          einvoice::append_finding_line(lines, document.label,
                                        Finding{"$", einvoice::Severity::warning, 0, finding});
        }
        ++summary.rendered;
        summary.pages += static_cast<std::size_t>(pdf.pages);
        if (to_stream) {
          streamed = std::move(pdf.pdf);
          return true;
        }
        const std::string name =
            one_file ? one_name : unused_name(document.doc.document.number.value, used_names);
        if (!folder.stage(name, pdf.pdf, failure, status)) {
          stopped = true;
          return false;
        }
        // The one file of -o is said written once the run has found no
        // second document and the file has its name.
        (one_file ? one_line : lines) +=
            document.label + ": wrote " + (one_file ? options.output : folder.shown(name)) + ", " +
            plural(static_cast<std::size_t>(pdf.pages), "page", "pages") + "\n";
        if (folder.group_full()) {
          if (!folder.publish(inputs_read, failure, status)) {
            stopped = true;
            return false;
          }
          return flush_lines();
        }
        return lines.size() < (64u << 10) || flush_lines();
      });
  // What went wrong while rendering and writing, with what the reading met.
  const int rendering = batch.status;
  batch = read;
  worsen(batch, rendering);
  if (!stopped && !to_stream && folder.publish(inputs_read, failure, status)) lines += one_line;
  if (to_stream && !stopped && !streamed.empty() &&
      !stream.write(
          std::string_view(reinterpret_cast<const char*>(streamed.data()), streamed.size()))) {
    worsen(batch, kExitOutputError);
  }
  flush_lines();
  if (!failure.empty() || status != 0) fail();
  return summary;
}

}  // namespace einvoice_rows
