/*
 * Runs batches of e-invoice documents through reading, pricing, checking and a search for earlier
 * documents with the same key, then reports findings, writes prepared documents, prints IRNs or
 * checks GSTINs. Pipeline opens each input, lets DocumentStream split it into documents, fills its
 * public doc, pricing, findings and read_ok for each one, tallies them into a BatchSummary, and
 * only then calls the operation's callback, which must use those fields before the next document
 * overwrites them. worsen only ever raises BatchSummary.status by rank. prepare's output goes
 * through WholeFile, either a temporary renamed over the target or a spool copied out at the end,
 * so the output appears whole or not at all. Buffered gathers report text into writes of about 64
 * KiB.
 */
#include "einvoice/batch.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>

#include "base/console.h"
#include "base/record.h"
#include "einvoice/gstin.h"
#include "einvoice/irn.h"
#include "einvoice/price.h"
#include "einvoice/reader.h"
#include "einvoice/records.h"
#include "einvoice/stream.h"
#include "einvoice/temporary_file.h"
#include "einvoice/writer.h"

using base::JsonStrings;
using base::kExitCannotCreate;
using base::kExitDataError;
using base::kExitFontUnreadable;
using base::kExitNoInput;
using base::kExitOutputError;
using base::kExitSuccess;
using base::RecordWriter;

namespace einvoice {

// Open addressing with linear probing in a table whose size is a power of two. The table grows
// before an insert would fill more than three quarters of it: at 1024 slots, the 769th insert
// finds 769*4 = 3076 > 3072 and doubles the table first. Because slots always stay free, the probe
// loop always ends. The result is false when the fingerprint is already there, and then it is not
// counted again.
bool DuplicateKeys::insert(std::uint64_t fingerprint) {
  if (fingerprint == 0) fingerprint = 1;  // 0 marks an empty slot
  // An empty table (size 0) always grows here, so the first insert allocates 1024 slots.
  if ((count_ + 1) * 4 > slots_.size() * 3) grow();
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = fingerprint & mask;; i = (i + 1) & mask) {
    if (slots_[i] == 0) {
      slots_[i] = fingerprint;
      ++count_;
      return true;
    }
    if (slots_[i] == fingerprint) return false;
  }
}

// Rehashes every stored fingerprint into a table twice the size. No equality check is needed,
// since the old entries are already distinct.
void DuplicateKeys::grow() {
  std::vector<std::uint64_t> old = std::move(slots_);
  slots_.assign(old.empty() ? 1024 : old.size() * 2, 0);
  const std::size_t mask = slots_.size() - 1;
  for (std::uint64_t fingerprint : old) {
    if (fingerprint == 0) continue;
    std::size_t i = fingerprint & mask;
    while (slots_[i] != 0) i = (i + 1) & mask;
    slots_[i] = fingerprint;
  }
}

// Keeps the worst status seen so far. For example, a data error (rank 1) followed by a missing
// input (rank 2) leaves kExitNoInput, and a later data error does not replace it. Success and any
// status not listed rank 0, so they never replace anything.
void worsen(BatchSummary& summary, int status) {
  const auto rank = [](int s) {
    switch (s) {
      case kExitOutputError:
        return 5;
      case kExitFontUnreadable:
        return 4;
      case kExitCannotCreate:
        return 3;
      case kExitNoInput:
        return 2;
      case kExitDataError:
        return 1;
      default:
        return 0;
    }
  };
  if (rank(status) > rank(summary.status)) summary.status = status;
}

namespace {

constexpr std::string_view kNotRegistered =
    "Checked and priced on this machine; not a registered e-invoice: only the portal's signed "
    "answer makes one.";

// An input opened for reading, closed when done.
struct OpenInput {
  // Standard input is fd 0 with owned false, so it is never closed here.
  int fd = -1;
  bool owned = false;
  ~OpenInput() {
    if (owned && fd >= 0) ::close(fd);
  }
};

bool open_input(const std::string& path, OpenInput& input, BatchSummary& summary,
                ReportSink& report) {
  if (path == "-") {
    input.fd = 0;
    return true;
  }
  // A folder opens read-only without error, so fstat catches it and it is reported as EISDIR
  // rather than failing later on read.
  input.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat info;
  int error = input.fd < 0 ? errno : 0;
  if (input.fd >= 0 && ::fstat(input.fd, &info) == 0 && S_ISDIR(info.st_mode)) error = EISDIR;
  if (error != 0) {
    if (input.fd >= 0) ::close(input.fd);
    input.fd = -1;
    // An input that cannot be opened is counted and reported, but the run goes on to the next
    // input. A failed report write adds an output error on top.
    ++summary.inputs_unreadable;
    worsen(summary, kExitNoInput);
    const std::string line = path + ": cannot read: " + std::strerror(error) + "\n";
    if (!report.write(line)) worsen(summary, kExitOutputError);
    return false;
  }
  input.owned = true;
  return true;
}

// Builds a document's label as path and line, as in "a.json:3".
std::string label_of(const std::string& path, std::size_t line) {
  return (path == "-" ? std::string("-") : path) + ":" + std::to_string(line);
}

// What every operation does with each document: read it, price it, check it
// and look for an earlier document with its key.
class Pipeline {
 public:
  // options_ is held by reference, so the CheckOptions must outlive the pipeline. An empty `read`
  // makes reader_ do the reading.
  explicit Pipeline(const CheckOptions& options, const ReadDocument& read = {})
      : options_(options), read_(read) {}

  // Runs `each(label, findings)` for every document of every input; stops
  // early when `each` returns false.
  template <typename Each>
  void run(const std::vector<std::string>& inputs, BatchSummary& summary, ReportSink& report,
           Each each) {
    // keys_ lives as long as the pipeline, so a key repeated in a later input is caught as a
    // duplicate of one from an earlier input.
    for (std::size_t input_index = 0; input_index < inputs.size(); ++input_index) {
      const std::string& path = inputs[input_index];
      OpenInput input;
      if (!open_input(path, input, summary, report)) continue;
      DocumentStream stream(input.fd);
      std::string_view text;
      std::size_t line = 0;
      bool any = false;
      for (;;) {
        const DocumentStream::Next next = stream.next(text, line);
        if (next == DocumentStream::Next::end) break;
        // A read error ends this input only. The documents already handed on stay counted, and the
        // next input is still opened.
        if (next == DocumentStream::Next::read_error) {
          ++summary.inputs_unreadable;
          worsen(summary, kExitNoInput);
          const std::string message =
              path + ": cannot read: " + std::strerror(stream.error_number) + "\n";
          if (!report.write(message)) worsen(summary, kExitOutputError);
          break;
        }
        any = true;
        ++summary.documents;
        findings.clear();
        // Reset before the too-long branch, so a callback never takes the previous document's doc
        // for this one.
        read_ok = false;
        if (next == DocumentStream::Next::too_long) {
          // kMaxDocumentBytes >> 20 gives the limit in whole MiB for the message.
          findings.push_back(Finding{"$", Severity::error, 0,
                                     "the document is longer than " +
                                         std::to_string(kMaxDocumentBytes >> 20) +
                                         " MiB; it was skipped unread"});
        } else {
          process(text, summary);
        }
        tally(summary);
        if (!each(label_of(path, line))) return;
      }
      if (!any) {
        ++summary.documents;
        findings.assign(1, Finding{"$", Severity::error, 0, "the input holds no document"});
        read_ok = false;
        tally(summary);
        if (!each(label_of(path, 1))) return;
      }
    }
    summary.distinct_keys = keys_.size();
    summary.key_table_bytes = keys_.bytes();
  }

  // Runs `each(label)` for every text, one document each.
  template <typename Each>
  void run_texts(const std::vector<std::string>& texts, const std::vector<std::string>& labels,
                 BatchSummary& summary, Each each) {
    // `labels` needs at least as many entries as `texts`. Each text is treated as exactly one
    // document, with no stream splitting.
    for (std::size_t k = 0; k < texts.size(); ++k) {
      ++summary.documents;
      findings.clear();
      process(texts[k], summary);
      tally(summary);
      if (!each(labels[k])) return;
    }
  }

  // The document just read, as the run hands it on.
  RunDocument current(const std::string& label) {
    return RunDocument{label, doc, pricing, findings, read_ok};
  }

  Document doc;
  Pricing pricing;
  std::vector<Finding> findings;
  bool read_ok = false;

 private:
  void process(std::string_view text, BatchSummary& summary) {
    // Pricing and checks run only on a document that read without failure. After a failed read,
    // doc and pricing may still hold an earlier document's values.
    read_ok = read_ ? read_(text, doc, findings) : reader_.read(text, doc, findings);
    if (!read_ok) return;
    pricing = price(doc);
    check_document(doc, pricing, options_, findings);
    // A document without a duplicate key is never compared. The second document whose key
    // fingerprint is already in keys_ gets an error finding, and so does each one after it.
    if (const auto key = duplicate_key(doc)) {
      if (!keys_.insert(key_fingerprint(*key))) {
        ++summary.duplicates;
        findings.push_back(Finding{
            "DocDtls.No", Severity::error, 2150,
            "duplicate IRN: seller " + doc.seller.gstin.value + ", year, type " +
                doc.document.type.value + " and number " + doc.document.number.value +
                " (compared without regard to case) are those of an earlier document of this run"});
      }
    }
  }

  // Each finding that is not an error counts as a warning, even in a document that also has
  // errors. A single error makes the whole document count as with errors and raises the status to
  // a data error.
  void tally(BatchSummary& summary) {
    bool error = false;
    for (const Finding& finding : findings) {
      if (finding.severity == Severity::error) {
        error = true;
      } else {
        ++summary.warnings;
      }
    }
    if (error) {
      ++summary.with_errors;
      worsen(summary, kExitDataError);
    } else {
      ++summary.valid;
    }
  }

  const CheckOptions& options_;
  ReadDocument read_;  // empty: reader_ reads the documents
  DocumentReader reader_;
  DuplicateKeys keys_;
};

// Buffers report text and hands it to the sink in pieces of a useful size.
class Buffered {
 public:
  Buffered(ReportSink& sink, BatchSummary& summary) : sink_(sink), summary_(summary) {}
  std::string text;
  // Below 64 KiB this returns true without writing, so small reports go out in a few large writes.
  bool flush_if_full() { return text.size() < (64u << 10) || flush(); }
  bool flush() {
    if (text.empty()) return true;
    const bool ok = sink_.write(text);
    // The text is dropped even when the write fails, so a failed piece is never sent twice, and
    // the failure is recorded in the summary.
    text.clear();
    if (!ok) worsen(summary_, kExitOutputError);
    return ok;
  }

 private:
  ReportSink& sink_;
  BatchSummary& summary_;
};

// plural(1, "document", "documents") gives "1 document"; counts of 0 and 2 take the plural.
std::string plural(std::size_t count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

}  // namespace

// Writes one line such as "a.json:3 $: error [N]: message". The bracketed code is left out when it
// is 0.
void append_finding_line(std::string& out, std::string_view document, const Finding& finding) {
  out += document;
  out += ' ';
  out += finding.path;
  out += finding.severity == Severity::error ? ": error" : ": warning";
  if (finding.code != 0) {
    out += " [";
    out += std::to_string(finding.code);
    out += ']';
  }
  out += ": ";
  out += finding.message;
  out += '\n';
}

std::string left_to_portal_line() {
  std::string text = "Left to the portal, which alone holds its registers: ";
  for (std::size_t i = 0; i < std::size(kLeftToPortal); ++i) {
    if (i > 0) text += "; ";
    text += kLeftToPortal[i];
  }
  text += ".\n";
  return text;
}

std::string check_summary_line(const BatchSummary& summary) {
  return plural(summary.documents, "document", "documents") +
         " checked: " + std::to_string(summary.valid) + " valid, " +
         std::to_string(summary.with_errors) + " with errors, " +
         plural(summary.warnings, "warning", "warnings") + ". " + std::string(kNotRegistered) +
         "\n" + left_to_portal_line();
}

// When the status is not success, the count is taken from with_errors, matching prepare, which
// writes nothing in that case.
std::string prepare_summary_line(const BatchSummary& summary, std::string_view made) {
  if (summary.status != kExitSuccess) {
    return plural(summary.with_errors, "document has", "documents have") +
           " errors; nothing was written.\n";
  }
  return plural(summary.documents, "document", "documents") + " " + std::string(made) + ". " +
         std::string(kNotRegistered) + "\n";
}

// Each document is handed on as a RunDocument. When `each` returns false, the run stops before the
// next document.
BatchSummary for_each_document(const std::vector<std::string>& inputs, const CheckOptions& options,
                               ReportSink& report, const std::function<bool(RunDocument&)>& each) {
  BatchSummary summary;
  Pipeline pipeline(options);
  pipeline.run(inputs, summary, report, [&](const std::string& label) {
    RunDocument document = pipeline.current(label);
    return each(document);
  });
  return summary;
}

BatchSummary for_each_text(const std::vector<std::string>& texts,
                           const std::vector<std::string>& labels, const CheckOptions& options,
                           const std::function<bool(RunDocument&)>& each) {
  BatchSummary summary;
  Pipeline pipeline(options);
  pipeline.run_texts(texts, labels, summary, [&](const std::string& label) {
    RunDocument document = pipeline.current(label);
    return each(document);
  });
  return summary;
}

BatchSummary check_inputs(const std::vector<std::string>& inputs, const CheckOptions& options,
                          bool json, ReportSink& report) {
  BatchSummary summary;
  Pipeline pipeline(options);
  Buffered out(report, summary);
  // In JSON mode each document becomes one record on its own line, with its IRN only when it read
  // without failure and document_irn gives one. In text mode a document without findings prints
  // nothing.
  pipeline.run(inputs, summary, report, [&](const std::string& label) {
    if (json) {
      std::string irn;
      if (pipeline.read_ok) {
        if (auto value = document_irn(pipeline.doc)) irn = std::move(*value);
      }
      RecordWriter(out.text, JsonStrings::document)
          .write(DocumentCheck{label, !has_error(pipeline.findings), irn, pipeline.findings});
      out.text += '\n';
    } else {
      for (const Finding& finding : pipeline.findings)
        append_finding_line(out.text, label, finding);
    }
    return out.flush_if_full();
  });
  // Sends whatever is left under the 64 KiB threshold.
  out.flush();
  return summary;
}

namespace {

// A file written whole or not at all: a temporary file beside the output,
// renamed over it once everything is in it.
class WholeFile {
 public:
  // Any path that does not reach commit ends here, which closes the descriptors and removes the
  // temporary file.
  ~WholeFile() { discard(); }

  // The temporary goes beside the file `path` names once its symbolic links
  // are followed, so that a link at `path` stays a link to the new file. A
  // file already there keeps its mode (and group, where we may set it); a new
  // one gets the umask's, as the user's files do.
  bool create(const std::string& path, std::string& failure) {
    int error = 0;
    path_ = path;
    target_ = follow_links(path, error);
    if (error != 0) {
      failure = path + ": cannot create: " + std::strerror(error) + "\n";
      return false;
    }
    // A device, a pipe or any other file that is not a regular one is
    // written straight, from a spool file once the output is whole: a
    // temporary renamed over it would put a regular file in its place.
    struct stat existing;
    if (::stat(target_.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode) &&
        !S_ISDIR(existing.st_mode)) {
      if (!create_spool(failure)) return false;
      // O_NOCTTY keeps a terminal named as the output from becoming the process's controlling
      // terminal.
      direct_ = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
      if (direct_ < 0) {
        failure = path + ": cannot open: " + std::strerror(errno) + "\n";
        discard();
        return false;
      }
      return true;
    }
    const std::size_t slash = target_.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : target_.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target_ : target_.substr(slash + 1);
    // The temporary sits in the target's own folder, so the rename in commit stays within one file
    // system. For target "out/a.json" and pid 123 the first try is "out/.a.json.123-0.tmp". Only
    // EEXIST leads to another attempt, and there are at most 100 retries.
    for (int attempt = 0; fd_ < 0; ++attempt) {
      temp_ = folder + "." + name + "." + std::to_string(::getpid()) + "-" +
              std::to_string(attempt) + ".tmp";
      fd_ = create_temporary_file(temp_);
      if (fd_ < 0 && (errno != EEXIST || attempt >= 100)) {
        failure = path + ": cannot create: " + std::strerror(errno) + "\n";
        temp_.clear();
        return false;
      }
    }
    if (::stat(target_.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
      // A group can be given only by one of its members; without it the new
      // file has the group the folder gives it.
      const bool group_kept = ::fchown(fd_, static_cast<uid_t>(-1), existing.st_gid) == 0;
      // The result of fchown is ignored on purpose: failing to keep the group does not stop the
      // write.
      static_cast<void>(group_kept);
      // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
      // file-type bits.
      if (::fchmod(fd_, existing.st_mode & 07777) != 0) {
        failure = path + ": cannot keep its mode: " + std::strerror(errno) + "\n";
        discard();
        return false;
      }
    }
    return true;
  }

  // An unnamed file in the temporary folder, for output to a stream.
  bool create_spool(std::string& failure) {
    // TMPDIR is used when it is set and not empty, otherwise /tmp.
    const char* folder = std::getenv("TMPDIR");
    std::string pattern =
        std::string(folder && *folder ? folder : "/tmp") + "/kestrelle-einvoice.XXXXXX";
    fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd_ < 0) {
      failure = "cannot create a spool file in " + pattern.substr(0, pattern.rfind('/')) + ": " +
                std::strerror(errno) + "\n";
      return false;
    }
    ::unlink(pattern.c_str());
    return true;
  }

  // Loops over partial writes and retries on EINTR. A write of 0 bytes is reported as ENOSPC so
  // that it does not loop forever. In spool-only use path_ is empty, so the message names the
  // spool file.
  bool write(std::string_view text, std::string& failure) {
    while (!text.empty()) {
      const ssize_t wrote = ::write(fd_, text.data(), text.size());
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote <= 0) {
        failure = (path_.empty() ? std::string("spool file") : path_) +
                  ": cannot write: " + std::strerror(wrote < 0 ? errno : ENOSPC) + "\n";
        return false;
      }
      text.remove_prefix(static_cast<std::size_t>(wrote));
    }
    return true;
  }

  bool commit(std::string& failure) {
    if (direct_ >= 0) {
      // The output that is not a regular file gets the spool's contents only now, after every
      // document is known to be good.
      Descriptor target(direct_);
      const bool copied = copy_to(target, failure);
      // copy_to leaves `failure` empty when the sink's own write fails, so the message is built
      // here from the sink's error number.
      if (!copied && failure.empty()) {
        failure = path_ + ": cannot write: " + std::strerror(target.error) + "\n";
      }
      return copied;
    }
    // Data is synced and the descriptor closed before the rename, so the target's name never shows
    // a partly written file. fd_ is set to -1 on both paths so discard does not close it again.
    if (::fsync(fd_) != 0 || ::close(fd_) != 0) {
      fd_ = -1;
      failure = path_ + ": cannot write: " + std::strerror(errno) + "\n";
      return false;
    }
    fd_ = -1;
    if (::rename(temp_.c_str(), target_.c_str()) != 0) {
      failure = path_ + ": cannot create: " + std::strerror(errno) + "\n";
      return false;
    }
    forget_temporary_file(temp_);
    // Clearing temp_ stops the destructor's discard from unlinking a name that no longer exists
    // after the rename.
    temp_.clear();
    return true;
  }

  // Copies the spool file to `sink`.
  bool copy_to(ReportSink& sink, std::string& failure) {
    // Writes leave the offset at the end of the spool, so it is rewound before the copy.
    if (::lseek(fd_, 0, SEEK_SET) != 0) {
      failure = std::string("spool file: cannot read: ") + std::strerror(errno) + "\n";
      return false;
    }
    std::string chunk(1u << 16, '\0');
    for (;;) {
      const ssize_t got = ::read(fd_, chunk.data(), chunk.size());
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        failure = std::string("spool file: cannot read: ") + std::strerror(errno) + "\n";
        return false;
      }
      if (got == 0) return true;
      // A sink failure returns false without setting `failure`, leaving the message to the caller.
      if (!sink.write(std::string_view(chunk.data(), static_cast<std::size_t>(got)))) return false;
    }
  }

  void discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (direct_ >= 0) ::close(direct_);
    direct_ = -1;
    if (!temp_.empty()) {
      forget_temporary_file(temp_);
      ::unlink(temp_.c_str());
    }
    temp_.clear();
  }

 private:
  // The file a path names once its symbolic links are followed, each read
  // relative to the folder of the link; a link to a file not yet there names
  // that file.
  static std::string follow_links(std::string path, int& error) {
    // Follows at most 40 links and then gives ELOOP. A path whose lstat fails, such as a link
    // pointing at a file not yet there, is returned as it stands.
    for (int hops = 0; hops < 40; ++hops) {
      struct stat info;
      if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
      std::string target(PATH_MAX, '\0');
      const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
      if (length < 0) {
        error = errno;
        return path;
      }
      target.resize(static_cast<std::size_t>(length));
      const std::size_t slash = path.rfind('/');
      // A relative link target is read from the link's own folder. For "d/l" pointing to "x", the
      // next path is "d/x".
      if (!target.starts_with('/') && slash != std::string::npos) {
        target.insert(0, path, 0, slash + 1);
      }
      path = std::move(target);
    }
    error = ELOOP;
    return path;
  }

  // A file open for writing, as a sink.
  struct Descriptor : ReportSink {
    explicit Descriptor(int fd) : fd(fd) {}
    // write_all's result is kept as an error number, with 0 meaning the whole text went out.
    bool write(std::string_view text) override { return (error = base::write_all(fd, text)) == 0; }
    int fd;
    int error = 0;
  };

  std::string path_, target_, temp_;
  int fd_ = -1;
  int direct_ = -1;  // the output that is not a regular file
};

// Compares device and inode, so two different paths to the same file, through links or relative
// paths, count as one. "-" and any path that stat cannot reach never match.
bool same_file(const std::string& a, const std::string& b) {
  struct stat first, second;
  if (a == "-" || b == "-") return false;
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

}  // namespace

BatchSummary prepare_inputs(const std::vector<std::string>& inputs, const CheckOptions& options,
                            const std::string& output_path, ReportSink& output, ReportSink& report,
                            const ReadDocument& read) {
  BatchSummary summary;
  // An empty path or "-" means the output is spooled, then copied to `output` only once the whole
  // run has succeeded.
  const bool to_stream = output_path.empty() || output_path == "-";
  for (const std::string& input : inputs) {
    // Checked before anything is created, so a run that would overwrite its own input leaves the
    // output untouched.
    if (!to_stream && (input == output_path || same_file(input, output_path))) {
      summary.status = kExitCannotCreate;
      summary.failure = output_path + ": is an input; prepare never writes over its input\n";
      if (!report.write(summary.failure)) summary.status = kExitOutputError;
      return summary;
    }
  }
  WholeFile file;
  if (!(to_stream ? file.create_spool(summary.failure)
                  : file.create(output_path, summary.failure))) {
    summary.status = kExitCannotCreate;
    if (!report.write(summary.failure)) summary.status = kExitOutputError;
    return summary;
  }
  Pipeline pipeline(options, read);
  Buffered findings(report, summary);
  std::string documents;
  bool output_failed = false;
  pipeline.run(inputs, summary, report, [&](const std::string& label) {
    for (const Finding& finding : pipeline.findings) {
      // Notices that a value could not be computed are left out of prepare's report, while every
      // other finding is written.
      if (!is_uncomputed_notice(finding)) append_finding_line(findings.text, label, finding);
    }
    if (!findings.flush_if_full()) return false;
    // Once any document has an error, no more documents are collected. The run still goes on, so
    // every document's findings are reported.
    if (summary.with_errors > 0 || !pipeline.read_ok) return true;
    fill_in(pipeline.doc, pipeline.pricing);
    append_document_json(documents, pipeline.doc);
    documents += '\n';
    // The collected documents go to the file in pieces of about 1 MiB, keeping memory bounded for
    // large batches.
    if (documents.size() >= (1u << 20)) {
      if (!file.write(documents, summary.failure)) {
        output_failed = true;
        return false;
      }
      documents.clear();
    }
    return true;
  });
  findings.flush();
  // The remainder is written only when no document had errors. With errors, the status is already
  // a data error, and the next return leaves the destructor to discard the file.
  if (output_failed || (summary.with_errors == 0 && !file.write(documents, summary.failure))) {
    worsen(summary, kExitOutputError);
    if (!report.write(summary.failure)) worsen(summary, kExitOutputError);
    return summary;
  }
  if (summary.status != kExitSuccess) return summary;  // the file is discarded
  const bool done =
      to_stream ? file.copy_to(output, summary.failure) : file.commit(summary.failure);
  if (!done) {
    worsen(summary, to_stream ? kExitOutputError : kExitCannotCreate);
    // The check for an empty failure skips the case where the stream sink failed without a
    // message.
    if (!summary.failure.empty() && !report.write(summary.failure))
      worsen(summary, kExitOutputError);
  }
  return summary;
}

BatchSummary irn_inputs(const std::vector<std::string>& inputs, const CheckOptions& options,
                        ReportSink& output, ReportSink& report) {
  BatchSummary summary;
  // The portal gives no IRN to a document it refuses, so neither is one
  // printed for it: a line of the output is always an IRN the portal can give.
  Pipeline pipeline(options);
  Buffered out(output, summary);
  pipeline.run(inputs, summary, report, [&](const std::string& label) {
    // A document without errors whose IRN cannot be computed prints nothing.
    if (!has_error(pipeline.findings)) {
      if (const auto irn = document_irn(pipeline.doc)) {
        out.text += pipeline.doc.document.number.value;
        out.text += ' ';
        out.text += *irn;
        out.text += '\n';
      }
      return out.flush_if_full();
    }
    std::string lines;
    for (const Finding& finding : pipeline.findings) {
      if (finding.severity == Severity::error) append_finding_line(lines, label, finding);
    }
    append_finding_line(
        lines, label,
        Finding{"$", Severity::error, 0, "no IRN: the portal refuses a document with an error"});
    // The numbers so far go out first, so the lines keep the inputs' order.
    if (!out.flush()) return false;
    if (!report.write(lines)) {
      worsen(summary, kExitOutputError);
      return false;
    }
    return true;
  });
  out.flush();
  return summary;
}

// Writes one line for each GSTIN, whether valid (kind, state, and a PAN or TAN when either is
// present) or invalid (its problem), then always a closing note. Everything goes out in a single
// write, and any invalid GSTIN makes the status a data error.
BatchSummary gstin_report(const std::vector<std::string>& gstins, ReportSink& output) {
  BatchSummary summary;
  std::string text;
  for (const std::string& gstin : gstins) {
    ++summary.documents;
    const GstinCheck result = check_gstin(gstin);
    text += gstin;
    if (result.valid) {
      ++summary.valid;
      text += ": valid; ";
      text += gstin_kind_name(result.kind);
      text += "; state ";
      text += result.state->code;
      text += " (";
      text += result.state->name;
      text += ")";
      if (!result.pan.empty()) {
        text += ", PAN ";
        text += result.pan;
      } else if (!result.tan.empty()) {
        text += ", TAN ";
        text += result.tan;
      }
      text += '\n';
    } else {
      ++summary.with_errors;
      worsen(summary, kExitDataError);
      text += ": invalid: it ";
      text += result.problem;
      text += '\n';
    }
  }
  text +=
      "Checked on this machine by form and check character only; whether a GSTIN is "
      "registered and active only the GST portal knows.\n";
  if (!output.write(text)) worsen(summary, kExitOutputError);
  return summary;
}

}  // namespace einvoice
