#include "einvoice_rows/pdf_run.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/console.h"
#include "base/exit_status.h"
#include "einvoice/price.h"
#include "einvoice/temporary_file.h"
#include "einvoice/writer.h"
#include "einvoice_rows/from_document.h"

namespace einvoice_rows {

using tax_invoice::Fonts;
using tax_invoice::InvoiceCopy;
using tax_invoice::RenderedTaxInvoice;
using tax_invoice::Renderer;
using tax_invoice::TaxInvoice;

using base::kExitCannotCreate;
using base::kExitDataError;
using base::kExitFontUnreadable;
using base::kExitOutputError;

namespace {

using einvoice::BatchSummary;
using einvoice::create_temporary_file;
using einvoice::Finding;
using einvoice::forget_temporary_file;
using einvoice::ReportSink;
using einvoice::worsen;

std::string error_text(int error) { return std::strerror(error); }

// Files of one folder, each written to a temporary name beside it and
// renamed into place in groups: one flush of the file system per group
// makes the files' contents durable before any of them takes its name, at
// a fraction of the cost of flushing each file. The temporary files are
// remembered so that a stop signal or memory run out removes them.
class OutputFolder {
 public:
  ~OutputFolder() {
    discard();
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

  // Writes `bytes` to a new temporary file of the group, to be named `name`.
  // Returns 0, or the error that stopped it, the file then removed.
  int stage(const std::string& name, std::span<const std::uint8_t> bytes) {
    std::string temp;
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
      temp =
          "." + name + "." + std::to_string(::getpid()) + "-" + std::to_string(counter_++) + ".tmp";
      fd = create_temporary_file(folder_, temp);
      if (fd < 0 && (errno != EEXIST || attempt > 100)) return errno;
    }
    const std::size_t size = bytes.size();
    int error = 0;
    while (!bytes.empty() && error == 0) {
      const ssize_t wrote = ::write(fd, bytes.data(), bytes.size());
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote <= 0) {
        error = wrote < 0 ? errno : ENOSPC;
      } else {
        bytes = bytes.subspan(static_cast<std::size_t>(wrote));
      }
    }
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error != 0) {
      remove(temp);
      return error;
    }
    staged_.push_back(Staged{std::move(temp), name});
    staged_bytes_ += size;
    return 0;
  }

  bool empty() const { return staged_.empty(); }
  bool group_full() const { return staged_.size() >= kGroup || staged_bytes_ >= (32u << 20); }

  // Flushes the staged files to the disk and gives each its name, in the
  // order staged, handing `settled` each one's index and 0 or the error that
  // kept it from its name. A name that is one of the run's inputs is refused
  // (EEXIST), and that file dropped. Returns 0, or the error of the folder
  // once its files have their names.
  template <typename Settled>
  int publish(const std::set<std::pair<dev_t, ino_t>>& inputs, Settled settled) {
    if (staged_.empty()) return 0;
    if (::syncfs(folder_) != 0) {
      // What the files hold is not known to be on the disk: none is named.
      const int error = errno;
      for (std::size_t i = 0; i < staged_.size(); ++i) settled(i, error);
      discard();
      return 0;
    }
    bool named = false;
    for (std::size_t i = 0; i < staged_.size(); ++i) {
      const Staged& file = staged_[i];
      const int error = name_file(file, inputs);
      if (error == 0) {
        forget_temporary_file(folder_, file.temp);
        named = true;
      } else {
        remove(file.temp);
      }
      settled(i, error);
    }
    staged_.clear();
    staged_bytes_ = 0;
    return named && ::fsync(folder_) != 0 ? errno : 0;
  }

  // Removes the staged files, none of which is named.
  void discard() {
    for (const Staged& file : staged_) remove(file.temp);
    staged_.clear();
    staged_bytes_ = 0;
  }

  static constexpr std::size_t kGroup = 256;
  static_assert(kGroup < einvoice::kTemporaryFilesHeld);

 private:
  struct Staged {
    std::string temp, name;
  };

  void remove(const std::string& temp) {
    ::unlinkat(folder_, temp.c_str(), 0);
    forget_temporary_file(folder_, temp);
  }

  int name_file(const Staged& file, const std::set<std::pair<dev_t, ino_t>>& inputs) {
    // A name not yet taken can be no input: it is given in one call, and
    // only a name already there is looked at before it is replaced.
    if (::renameat2(folder_, file.temp.c_str(), folder_, file.name.c_str(), RENAME_NOREPLACE) ==
        0) {
      return 0;
    }
    struct stat target;
    if (!inputs.empty() && ::fstatat(folder_, file.name.c_str(), &target, 0) == 0 &&
        inputs.count({target.st_dev, target.st_ino}) != 0) {
      return EEXIST;
    }
    return ::renameat(folder_, file.temp.c_str(), folder_, file.name.c_str()) == 0 ? 0 : errno;
  }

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

// A copy's file beside the original's: "out.pdf" with "-duplicate" is
// "out-duplicate.pdf"; a name without ".pdf" takes the suffix at its end.
std::string with_suffix(const std::string& name, std::string_view suffix) {
  if (suffix.empty()) return name;
  const bool pdf = name.size() > 4 && name.ends_with(".pdf");
  return name.substr(0, pdf ? name.size() - 4 : name.size()) + std::string(suffix) +
         (pdf ? ".pdf" : "");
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
  std::string line = plural(summary.batch.documents, "document", "documents") + ": " +
                     std::to_string(summary.rendered) + " rendered (" +
                     plural(summary.pages, "page", "pages") + "), " +
                     std::to_string(summary.batch.with_errors) + " with errors not rendered";
  if (summary.not_written > 0) line += ", " + std::to_string(summary.not_written) + " not written";
  line += '.';
  if (!summary.stopped.empty()) line += " Stopped at " + summary.stopped + '.';
  return line +
         " Rendered on this machine: a printed invoice is a registered e-invoice only with the "
         "portal's IRN and signed QR code on it.\n";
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

  // The one file of -o is written straight to a device, a pipe or any other
  // file that is not a regular one: a temporary renamed over it would put a
  // regular file in its place.
  OutputFolder folder;
  std::string one_name;
  int direct = -1;
  const struct Closed {
    int& fd;
    ~Closed() {
      if (fd >= 0) ::close(fd);
    }
  } direct_closed{direct};
  if (one_file && !to_stream) {
    struct stat target;
    if (::stat(options.output.c_str(), &target) == 0 && S_ISDIR(target.st_mode)) {
      failure = options.output + ": names a folder, not a file\n";
      status = kExitCannotCreate;
      fail();
      return summary;
    }
    if (::stat(options.output.c_str(), &target) == 0 && !S_ISREG(target.st_mode)) {
      if (options.copy_files) {
        failure = options.output + ": is not a regular file, and --copy-files names a file " +
                  "beside it for each copy\n";
        status = kExitCannotCreate;
        fail();
        return summary;
      }
      if (input_files(inputs).count({target.st_dev, target.st_ino}) != 0) {
        failure = options.output + ": is an input; pdf never writes over its input\n";
        status = kExitCannotCreate;
        fail();
        return summary;
      }
      direct = ::open(options.output.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
      if (direct < 0) {
        failure = options.output + ": cannot open: " + error_text(errno) + "\n";
        status = kExitCannotCreate;
        fail();
        return summary;
      }
    }
  }
  if (!to_stream && direct < 0) {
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

  // The report in the order of the documents: a document's line waits for
  // its file to have its name, and what the documents after it have to say
  // waits with it.
  struct Waiting {
    std::string label, shown;
    std::size_t pages = 0;
    std::string after;
    // A document's copies in files of their own count it once.
    bool counted = true;
  };
  std::vector<Waiting> waiting;
  std::string lines;
  const auto add = [&](std::string_view text) {
    (waiting.empty() ? lines : waiting.back().after) += text;
  };
  const auto flush_lines = [&] {
    if (lines.empty()) return true;
    const bool ok = report.write(lines);
    lines.clear();
    if (!ok) worsen(batch, kExitOutputError);
    return ok;
  };
  const auto settle = [&](std::size_t index, int error) {
    Waiting& file = waiting[index];
    if (error == 0) {
      lines +=
          file.label + ": wrote " + file.shown + ", " + plural(file.pages, "page", "pages") + "\n";
      if (file.counted) ++summary.rendered;
      summary.pages += file.pages;
    } else {
      lines += file.label + ": " + file.shown +
               (error == EEXIST ? std::string(": is an input; pdf never writes over its input")
                                : ": cannot write: " + error_text(error)) +
               "\n";
      ++summary.not_written;
      worsen(batch, kExitCannotCreate);
    }
    lines += file.after;
  };
  const auto publish = [&] {
    const int error = folder.publish(inputs_read, settle);
    waiting.clear();
    if (error != 0) {
      lines += folder.shown(".") + ": cannot write: " + error_text(error) + "\n";
      worsen(batch, kExitOutputError);
    }
  };
  // The documents waiting are not written: their lines go without a file.
  const auto drop_waiting = [&] {
    folder.discard();
    for (const Waiting& file : waiting) lines += file.after;
    waiting.clear();
  };

  const Renderer* renderer = nullptr;
  const Fonts* fonts = nullptr;
  std::unordered_set<std::string> used_names;
  std::vector<std::uint8_t> held;  // the one PDF for a stream or a device
  std::string held_label;
  std::size_t held_pages = 0;
  std::size_t seen = 0;  // documents to be rendered
  bool stopped = false;

  const BatchSummary read = einvoice::for_each_document(
      inputs, options.check, report, [&](einvoice::RunDocument& document) {
        std::string text;
        for (const Finding& finding : document.findings) {
          if (!einvoice::is_uncomputed_notice(finding)) {
            einvoice::append_finding_line(text, document.label, finding);
          }
        }
        add(text);
        if (!document.read || einvoice::has_error(document.findings)) {
          return lines.size() < (64u << 10) || flush_lines();
        }
        if (one_file && ++seen > 1) {
          add(document.label + ": -o writes the PDF of one document, and this is a second; give " +
              "--out-dir DIR to write one file per document\n");
          summary.stopped = document.label + ", a second document for -o; nothing was written";
          status = kExitDataError;
          stopped = true;
          return false;
        }
        if (fonts == nullptr) {
          std::string error;
          renderer = open_renderer(error);
          if (renderer != nullptr) fonts = renderer->process_fonts(error);
          if (fonts == nullptr) {
            failure = "Error: " + error + "\n";
            summary.stopped =
                document.label + (renderer == nullptr
                                      ? ", as the tax invoice renderer cannot be opened"
                                      : ", as the fonts cannot be read");
            status = kExitFontUnreadable;
            stopped = true;
            return false;
          }
        }
        einvoice::fill_in(document.doc, document.pricing);
        TaxInvoice invoice = tax_invoice_from_document(document.doc);
        // One file for every copy, or a file for each.
        std::vector<std::vector<InvoiceCopy>> files = {options.copies};
        if (options.copy_files) {
          files.clear();
          for (InvoiceCopy copy : options.copies) files.push_back({copy});
        }
        for (std::size_t f = 0; f < files.size(); ++f) {
          invoice.copies = files[f];
          RenderedTaxInvoice pdf = renderer->render(invoice, *fonts);
          // Each copy prints the same texts: their findings are told once.
          text.clear();
          for (const std::string& finding : f == 0 ? pdf.findings : std::vector<std::string>()) {
            einvoice::append_finding_line(text, document.label,
                                          Finding{"$", einvoice::Severity::warning, 0, finding});
          }
          add(text);
          const auto pages = static_cast<std::size_t>(pdf.pages);
          if (to_stream || direct >= 0) {
            held = std::move(pdf.pdf);
            held_label = document.label;
            held_pages = pages;
            return true;
          }
          const std::string_view suffix =
              options.copy_files ? copy_file_suffix(files[f].front()) : std::string_view();
          const std::string name =
              one_file ? with_suffix(one_name, suffix)
                       : unused_name(document.doc.document.number.value + std::string(suffix),
                                     used_names);
          const std::string shown =
              one_file ? with_suffix(options.output, suffix) : folder.shown(name);
          if (const int error = folder.stage(name, pdf.pdf); error != 0) {
            // The folder or the disk takes no more files: those already
            // written are kept, and the run goes no further.
            publish();
            add(document.label + ": " + shown + ": cannot write: " + error_text(error) + "\n");
            ++summary.not_written;
            summary.stopped = document.label + ", as " + shown + " could not be written";
            worsen(batch, kExitOutputError);
            stopped = true;
            return false;
          }
          waiting.push_back(Waiting{document.label, shown, pages, {}, f == 0});
        }
        // The file of -o waits for the run to find no second document.
        if (!one_file && folder.group_full()) {
          publish();
          return flush_lines();
        }
        return lines.size() < (64u << 10) || flush_lines();
      });
  // What went wrong while rendering and writing, with what the reading met.
  const int rendering = batch.status;
  batch = read;
  worsen(batch, rendering);
  if (stopped && one_file) {
    drop_waiting();
  } else {
    publish();
  }
  if (!stopped && !held.empty()) {
    const std::string_view bytes(reinterpret_cast<const char*>(held.data()), held.size());
    if (direct >= 0) {
      if (const int error = base::write_all(direct, bytes); error != 0) {
        lines += held_label + ": " + options.output + ": cannot write: " + error_text(error) + "\n";
        ++summary.not_written;
        worsen(batch, kExitOutputError);
      } else {
        lines += held_label + ": wrote " + options.output + ", " +
                 plural(held_pages, "page", "pages") + "\n";
        ++summary.rendered;
        summary.pages += held_pages;
      }
    } else if (stream.write(bytes)) {
      ++summary.rendered;
      summary.pages += held_pages;
    } else {
      worsen(batch, kExitOutputError);
    }
  }
  flush_lines();
  if (!failure.empty() || status != 0) fail();
  return summary;
}

}  // namespace einvoice_rows
