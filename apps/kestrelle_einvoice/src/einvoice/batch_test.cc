/*
 * Tests drive check_inputs, prepare_inputs, irn_inputs and gstin_report through real files in a
 * temporary folder for each test. Report and output text is caught in memory and searched for
 * exact phrases, so rewording a message breaks these tests. Documents come from one_line, a JSON
 * line whose number and date vary. pretty spreads a line over many lines, so the same document can
 * be read both as JSON Lines and as a multi-line stream. Expected line labels are counted from the
 * newlines pretty writes. Each test also checks the summary's counts and status.
 */
#include "einvoice/batch.h"
#include "einvoice/stream.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>

using base::kExitCannotCreate;
using base::kExitDataError;
using base::kExitNoInput;
using base::kExitOutputError;
using base::kExitSuccess;

namespace einvoice {
namespace {

// Every test checks against this one fixed date, five days after one_line's default document date,
// so results do not depend on the day the tests run.
constexpr CheckOptions kOptions{CivilDate{2026, 12, 15}};

// Collects all that is written and never fails, so a test can search the whole report afterwards.
struct StringSink : ReportSink {
  std::string text;
  bool write(std::string_view more) override {
    text += more;
    return true;
  }
};

// Refuses every write, so prepare's output-error status can be reached.
struct FailingSink : ReportSink {
  bool write(std::string_view) override { return false; }
};

// One empty folder per test, named by process id and test name so tests and concurrent runs do not
// share files; it is deleted with its contents when the test ends.
class Folder {
 public:
  Folder() {
    path_ = std::filesystem::temp_directory_path() /
            ("einvoice-batch-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears whatever an earlier run with the same name left, so entries() counts only this test's
    // files.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~Folder() { std::filesystem::remove_all(path_); }
  // Writes in binary mode so bytes such as "\r\n" reach the reader unchanged; returns the full
  // path to pass as an input.
  std::string file(const std::string& name, const std::string& text) const {
    const std::string path = (path_ / name).string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  std::string path(const std::string& name) const { return (path_ / name).string(); }
  // Counts the folder's entries; prepare's test uses it to show that no temporary file was left
  // behind.
  std::size_t entries() const {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(path_),
                                                  std::filesystem::directory_iterator()));
  }

 private:
  std::filesystem::path path_;
};

// The file's bytes exactly as stored; a file that cannot be opened reads as the empty string.
std::string read(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

// A single-line document that checks as valid when its number is new to the run; the number and
// date are spliced into the raw JSON unescaped.
std::string one_line(const std::string& number, const std::string& date = "10/12/2026") {
  return R"({"Version":"1.1","TranDtls":{"TaxSch":"GST","SupTyp":"B2B"},"DocDtls":{"Typ":"INV","No":")" +
         number + R"(","Dt":")" + date +
         R"("},"SellerDtls":{"Gstin":"29AAFCC9980M1ZR","LglNm":"Cauvery Components","Addr1":"12 Residency Road","Loc":"Bengaluru","Pin":560025,"Stcd":"29"},)"
         R"("BuyerDtls":{"Gstin":"27AAPFU0939F1ZV","LglNm":"Umiya Fabricators","Pos":"27","Addr1":"Plot 7","Loc":"Pune","Pin":411026,"Stcd":"27"},)"
         R"("ItemList":[{"SlNo":"1","IsServc":"N","HsnCd":"84818030","Qty":10,"Unit":"NOS","UnitPrice":250.05,"GstRt":18}],"ValDtls":{}})";
}

TEST(EinvoiceBatch, DuplicatesAreFoundWithoutRegardToCase) {
  const Folder folder;
  const std::string input = folder.file(
      "batch.jsonl", one_line("KA/1") + "\n\n" + one_line("ka/1") + "\n" + one_line("KA/2") + "\n");
  StringSink report;
  const BatchSummary summary = check_inputs({input}, kOptions, false, report);
  EXPECT_EQ(kExitDataError, summary.status);
  EXPECT_EQ(3u, summary.documents);
  EXPECT_EQ(1u, summary.duplicates);
  EXPECT_EQ(2u, summary.distinct_keys);
  EXPECT_NE(std::string::npos,
            report.text.find(input + ":3 DocDtls.No: error [2150]: duplicate IRN: seller "
                                     "29AAFCC9980M1ZR, year, type INV and number ka/1"))
      << report.text;
  EXPECT_NE(std::string::npos, report.text.find("are those of an earlier document of this run"));
}

TEST(EinvoiceBatch, ABadDocumentDoesNotStopTheNext) {
  const Folder folder;
  const std::string input =
      folder.file("mixed.jsonl", "{\"Version\":\n" + one_line("KA/2") + "\r\n[]\n");
  StringSink report;
  const BatchSummary summary =
      check_inputs({input, folder.path("missing.json")}, kOptions, true, report);
  EXPECT_EQ(kExitNoInput, summary.status);
  EXPECT_EQ(3u, summary.documents);
  EXPECT_EQ(1u, summary.valid);
  const std::string irn = "\"irn\":\"";
  EXPECT_NE(std::string::npos,
            report.text.find("{\"document\":\"" + input +
                             ":1\",\"valid\":false,\"irn\":null,\"registered\":false,"
                             "\"findings\":[{\"path\":\"$\",\"severity\":\"error\","
                             "\"code\":null,\"message\":\"not JSON: expected a value, "
                             "found the end of the document at line 1, column 12\"}]}\n"))
      << report.text;
  EXPECT_NE(std::string::npos, report.text.find(":2\",\"valid\":true,\"irn\":\""));
  EXPECT_NE(std::string::npos,
            report.text.find("missing.json: cannot read: No such file or directory"));
}

// An object spread over four lines is one document labelled with its first line, and an empty file
// still counts as a document with its own finding.
TEST(EinvoiceBatch, OneDocumentOverManyLinesAndAnEmptyInput) {
  const Folder folder;
  const std::string pretty =
      folder.file("one.json", "{\n  \"Version\": \"1.1\",\n  \"TranDtls\": 5\n}\n");
  const std::string empty = folder.file("empty.json", "");
  StringSink report;
  const BatchSummary summary = check_inputs({pretty, empty}, kOptions, false, report);
  EXPECT_EQ(2u, summary.documents);
  EXPECT_NE(std::string::npos,
            report.text.find(pretty + ":1 TranDtls: error: member \"TranDtls\" is a number (5)"))
      << report.text;
  EXPECT_NE(std::string::npos,
            report.text.find(empty + ":1 $: error: the input holds no document"));
}

// The document as `jq .` writes it: a member or element a line, indented.
std::string pretty(const std::string& line) {
  std::string out;
  int depth = 0;
  bool in_string = false;
  const auto new_line = [&] { out += '\n' + std::string(2 * depth, ' '); };
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (in_string) {
      out += c;
      if (c == '\\') {
        out += line[++i];
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '{' || c == '[') {
      out += c;
      ++depth;
      new_line();
    } else if (c == '}' || c == ']') {
      --depth;
      new_line();
      out += c;
    } else if (c == ',') {
      out += c;
      new_line();
    } else {
      out += c;
      if (c == ':') out += ' ';
      if (c == '"') in_string = true;
    }
  }
  return out + '\n';
}

TEST(EinvoiceBatch, DocumentsPrettyPrintedOneAfterAnother) {
  const Folder folder;
  const std::string first = pretty(one_line("KA/1"));
  const std::size_t second_line = 1 + std::count(first.begin(), first.end(), '\n');
  const std::string input =
      folder.file("jq.json", first + pretty(one_line("0KA")) + "\n" + pretty(one_line("KA/3")));
  StringSink report;
  const BatchSummary summary = check_inputs({input}, kOptions, true, report);
  EXPECT_EQ(3u, summary.documents);
  EXPECT_EQ(2u, summary.valid);
  EXPECT_NE(std::string::npos, report.text.find("{\"document\":\"" + input + ":1\",\"valid\":true"))
      << report.text;
  EXPECT_NE(std::string::npos, report.text.find("{\"document\":\"" + input + ":" +
                                                std::to_string(second_line) + "\",\"valid\":false"))
      << report.text;
  EXPECT_NE(std::string::npos,
            report.text.find("{\"document\":\"" + input + ":" + std::to_string(2 * second_line) +
                             "\",\"valid\":true"))
      << report.text;
}

// A document too long to hold is skipped unread, in either kind of input,
// and the documents after it are read from the line they start on.
TEST(EinvoiceBatch, ADocumentTooLongIsSkippedAndTheNextRead) {
  // The quotes make the string kMaxDocumentBytes + 2 bytes long, so any document holding it is
  // over the limit.
  const Folder folder;
  const std::string long_text = "\"" + std::string(kMaxDocumentBytes, 'a') + "\"";
  const std::string first = pretty(one_line("KA/1"));
  const std::size_t lines = std::count(first.begin(), first.end(), '\n');
  // Here the long document's "{" is on line lines+1 and it takes three lines, so the next document
  // starts on line lines+4; in the JSON Lines input the lines are 2 and 3.
  const std::string spread = folder.file(
      "spread.json", first + "{\n  \"X\": " + long_text + "\n}\n" + pretty(one_line("KA/2")));
  const std::string jsonl = folder.file(
      "lines.jsonl", one_line("KA/1") + "\n[" + long_text + "]\n" + one_line("KA/2") + "\n");
  for (const auto& [input, long_line, last_line] :
       {std::tuple{spread, lines + 1, lines + 4},
        std::tuple{jsonl, std::size_t{2}, std::size_t{3}}}) {
    StringSink report;
    const BatchSummary summary = check_inputs({input}, kOptions, true, report);
    EXPECT_EQ(3u, summary.documents) << input;
    EXPECT_NE(std::string::npos,
              report.text.find("{\"document\":\"" + input + ":" + std::to_string(long_line) +
                               "\",\"valid\":false,\"irn\":null,\"registered\":false,"
                               "\"findings\":[{\"path\":\"$\",\"severity\":\"error\",\"code\":"
                               "null,\"message\":\"the document is longer than 16 MiB"))
        << report.text;
    EXPECT_NE(std::string::npos, report.text.find("{\"document\":\"" + input + ":" +
                                                  std::to_string(last_line) + "\",\"valid\":true"))
        << report.text;
  }
}

// A document nested past the limit is one finding; the batch goes on.
TEST(EinvoiceBatch, ADeepDocumentDoesNotStopTheNext) {
  const Folder folder;
  std::string deep = one_line("KA/1");
  // Inserted just after the opening brace, so the first '[' is at column 6. The 64th '[' is at
  // column 69, and with the enclosing object it is the 65th level.
  deep.insert(1, "\"X\":" + std::string(100000, '[') + std::string(100000, ']') + ",");
  const std::string input = folder.file("deep.jsonl", deep + "\n" + one_line("KA/2") + "\n");
  StringSink report;
  const BatchSummary summary = check_inputs({input}, kOptions, false, report);
  EXPECT_EQ(2u, summary.documents);
  EXPECT_EQ(1u, summary.valid);
  EXPECT_NE(
      std::string::npos,
      report.text.find(input + ":1 $: error: not JSON: nesting deeper than 64 levels at line 1, "
                               "column 69"))
      << report.text.substr(0, 1000);
}

// 10 × 250.05 is 2500.50, and 18% of that is 450.09, so the total is 2950.59. Each good document
// gives one priced line.
TEST(EinvoiceBatch, PrepareWritesWholeOrNotAtAll) {
  const Folder folder;
  const std::string good =
      folder.file("good.jsonl", one_line("KA/1") + "\n" + one_line("KA/2") + "\n");
  const std::string out = folder.path("priced.jsonl");
  StringSink output, report;
  BatchSummary summary = prepare_inputs({good}, kOptions, out, output, report);
  EXPECT_EQ(kExitSuccess, summary.status) << report.text;
  const std::string priced = read(out);
  EXPECT_EQ(2, std::count(priced.begin(), priced.end(), '\n'));
  EXPECT_NE(std::string::npos, priced.find("\"IgstAmt\":450.09"));
  EXPECT_NE(std::string::npos, priced.find("\"TotInvVal\":2950.59"));

  // A document with an error: the findings, and the output left as it was.
  const std::string bad =
      folder.file("bad.jsonl", one_line("KA/3") + "\n" + one_line("0KA") + "\n");
  summary = prepare_inputs({bad}, kOptions, out, output, report);
  EXPECT_EQ(kExitDataError, summary.status);
  EXPECT_EQ(priced, read(out));
  EXPECT_NE(std::string::npos, report.text.find(bad + ":2 DocDtls.No: error"));
  // Three entries: good.jsonl, priced.jsonl and bad.jsonl.
  EXPECT_EQ(3u, folder.entries());  // no temporary file left behind

  // Never over an input.
  summary = prepare_inputs({good}, kOptions, good, output, report);
  EXPECT_EQ(kExitCannotCreate, summary.status);
  EXPECT_EQ(one_line("KA/1") + "\n" + one_line("KA/2") + "\n", read(good));

  // The output's folder does not exist, so the temporary file beside it cannot be made, and the
  // status is the same as for an output that is an input.
  summary =
      prepare_inputs({good}, kOptions, folder.path("no/such/folder/out.jsonl"), output, report);
  EXPECT_EQ(kExitCannotCreate, summary.status);

  // To a stream: through a spool file.
  summary = prepare_inputs({good}, kOptions, "", output, report);
  EXPECT_EQ(kExitSuccess, summary.status);
  EXPECT_EQ(priced, output.text);

  FailingSink failing;
  summary = prepare_inputs({good}, kOptions, "-", failing, report);
  EXPECT_EQ(kExitOutputError, summary.status);
}

// Of the four documents only KA/1 gets a line: "KA/1 ", a 64-character IRN and a newline, 70 bytes
// in all. Document 2 lacks most members, 3 has a number starting with 0, and 4 repeats KA/1 in
// another case.
TEST(EinvoiceBatch, IrnAndGstinReports) {
  const Folder folder;
  // The portal refuses a document with an error (here a number starting
  // with 0, and one it already has), so it gets no IRN.
  const std::string input =
      folder.file("four.jsonl", one_line("KA/1") + "\n{\"DocDtls\":{}}\n" + one_line("0KA/2") +
                                    "\n" + one_line("ka/1") + "\n");
  StringSink output, report;
  BatchSummary summary = irn_inputs({input}, kOptions, output, report);
  EXPECT_EQ(kExitDataError, summary.status);
  EXPECT_EQ(0u, output.text.find("KA/1 "));
  EXPECT_EQ(5u + 64u + 1u, output.text.size());
  for (const char* line : {":2 $: error: no IRN: the portal refuses a document with an error\n",
                           ":3 DocDtls.No: error", ":3 $: error: no IRN",
                           ":4 DocDtls.No: error [2150]: duplicate IRN", ":4 $: error: no IRN"}) {
    EXPECT_NE(std::string::npos, report.text.find(input + line)) << line << "\n" << report.text;
  }

  StringSink gstins;
  // The two GSTINs differ only in their last character, so the second fails only its check
  // character.
  summary = gstin_report({"27AAPFU0939F1ZV", "27AAPFU0939F1ZX"}, gstins);
  EXPECT_EQ(kExitDataError, summary.status);
  EXPECT_EQ(0u,
            gstins.text.find("27AAPFU0939F1ZV: valid; a regular taxpayer; state 27 (Maharashtra), "
                             "PAN AAPFU0939F\n"
                             "27AAPFU0939F1ZX: invalid: it ends in 'X', but its check character "
                             "is 'V'\n"))
      << gstins.text;
}

}  // namespace
}  // namespace einvoice
