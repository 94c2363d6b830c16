// kestrelle-einvoice run from outside: what reaches each stream, the exit
// statuses, standard input, and the files prepare and pdf write.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "process.h"
#include "project_version.h"

namespace test_support {

namespace {

const std::string kFixtures =
    std::string(KESTRELLE_SOURCE_DIR) + "/apps/kestrelle_invoice/tests/einvoice/";

ProcessResult run_einvoice(std::vector<std::string> args, const ProcessOptions& options = {}) {
  args.insert(args.begin(), KESTRELLE_EINVOICE_BINARY);
  return run_process(args, options);
}

std::string read_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

std::string one_line(const std::string& fixture) {
  std::string text = read_file(kFixtures + fixture);
  std::string line;
  for (char c : text) {
    if (c != '\n') line += c;
  }
  return line;
}

class Folder {
 public:
  Folder() {
    path_ = std::filesystem::temp_directory_path() /
            ("kestrelle-einvoice-e2e-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~Folder() { std::filesystem::remove_all(path_); }
  std::string path(const std::string& name) const { return (path_ / name).string(); }
  std::string file(const std::string& name, const std::string& text) const {
    std::ofstream(path(name), std::ios::binary) << text;
    return path(name);
  }

 private:
  std::filesystem::path path_;
};

std::vector<std::string> files_in(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

constexpr const char* kNotRegistered =
    "Checked and priced on this machine; not a registered e-invoice: only the portal's signed "
    "answer makes one.\n";

// What only the portal can check is said once for the run, never per document.
constexpr const char* kLeftToPortal =
    "Left to the portal, which alone holds its registers: whether each GSTIN (the ship-to one "
    "too) is registered and active (3028, 3029); the supplier's taxpayer type (2300, 3026); "
    "whether each HSN code is in the portal's HSN master (2176); whether the document number was "
    "registered before (2150).\n";

TEST(EinvoiceProgram, ChecksTheHandPricedFixturesAfterPricing) {
  const Folder folder;
  std::vector<std::string> args = {"prepare", "--today", "2026-12-15", "-o",
                                   folder.path("priced.jsonl")};
  for (const char* name : {"interstate.json", "intrastate_odd_paise.json", "sez.json",
                           "export.json", "credit_note.json"}) {
    args.push_back(kFixtures + name);
  }
  const ProcessResult prepared = run_einvoice(args);
  EXPECT_EQ(0, prepared.exit_status) << prepared.err;
  EXPECT_EQ("", prepared.out);
  EXPECT_EQ(std::string("5 documents priced. ") + kNotRegistered, prepared.err);

  const ProcessResult checked =
      run_einvoice({"check", "--today", "2026-12-15", folder.path("priced.jsonl")});
  EXPECT_EQ(0, checked.exit_status) << checked.err;
  EXPECT_EQ(std::string("5 documents checked: 5 valid, 0 with errors, 0 warnings. ") +
                kNotRegistered + kLeftToPortal,
            checked.out);
  EXPECT_EQ("", checked.err);
}

TEST(EinvoiceProgram, DraftsFromFactsWhatCheckAndPdfTake) {
  const Folder folder;
  const ProcessResult drafted = run_einvoice(
      {"draft", "--today", "2026-12-15", "-o", folder.path("drafted.jsonl"),
       kFixtures + "facts/laptops.json", kFixtures + "facts/export_under_undertaking.json"});
  EXPECT_EQ(0, drafted.exit_status) << drafted.err;
  EXPECT_EQ("", drafted.out);
  EXPECT_EQ(std::string("2 documents drafted and priced. ") + kNotRegistered, drafted.err);
  const std::string documents = read_file(folder.path("drafted.jsonl"));
  // Karnataka to Maharashtra: IGST on (10 × 54999.99 − 2500) and on 3500.
  EXPECT_NE(std::string::npos, documents.find(R"("IgstVal":99179.98,)")) << documents;
  EXPECT_NE(std::string::npos, documents.find(R"("IsServc":"Y","HsnCd":"998713")")) << documents;
  // 120.5 m at 410.125 is 49420.0625 rupees, rounded to the paisa, with no IGST paid.
  EXPECT_NE(std::string::npos, documents.find(R"("TotAmt":49420.06,)")) << documents;

  const ProcessResult checked =
      run_einvoice({"check", "--today", "2026-12-15", folder.path("drafted.jsonl")});
  EXPECT_EQ(0, checked.exit_status) << checked.out;
  EXPECT_EQ(std::string("2 documents checked: 2 valid, 0 with errors, 0 warnings. ") +
                kNotRegistered + kLeftToPortal,
            checked.out);
  const ProcessResult rendered = run_einvoice({"pdf", "--today", "2026-12-15", "--out-dir",
                                               folder.path("pdf"), folder.path("drafted.jsonl")});
  EXPECT_EQ(0, rendered.exit_status) << rendered.out << rendered.err;
  EXPECT_EQ((std::vector<std::string>{"EXP_2026_7.pdf", "KA_2026_118.pdf"}),
            files_in(folder.path("pdf")));
}

TEST(EinvoiceProgram, DraftWritesNothingWhenTheFactsGiveAnError) {
  std::string facts = one_line("facts/laptops.json");
  facts.replace(facts.find(R"("quantity": 10)"), 14, R"("quantity": "10")");
  facts.replace(facts.find(R"("gst_rate": 18)"), 14, R"("gst_rate": 17)");
  const ProcessResult result =
      run_einvoice({"draft", "--today", "2026-12-15"},
                   {.stdin_mode = StdinMode::kData, .stdin_data = facts + "\n" + facts + "\n"});
  EXPECT_EQ(65, result.exit_status);
  EXPECT_EQ("", result.out);
  EXPECT_NE(std::string::npos,
            result.err.find("-:1 lines[0].quantity: error: is a string, not a number\n"))
      << result.err;
  EXPECT_NE(std::string::npos, result.err.find("-:2 ItemList[0].GstRt: error")) << result.err;
  // The second document has the first one's number: a duplicate, as in any batch.
  EXPECT_NE(std::string::npos, result.err.find("-:2 DocDtls.No: error [2150]: duplicate IRN"))
      << result.err;
  EXPECT_TRUE(result.err.ends_with("2 documents have errors; nothing was written.\n"))
      << result.err;
}

TEST(EinvoiceProgram, FindingsAreLinesAndAnErrorIsStatus65) {
  std::string text = one_line("interstate.json");
  text.replace(text.find("84818030"), 8, "84818");
  const ProcessResult result =
      run_einvoice({"check", "--today", "2026-12-15"},
                   {.stdin_mode = StdinMode::kData, .stdin_data = text + "\n"});
  EXPECT_EQ(65, result.exit_status);
  EXPECT_NE(std::string::npos,
            result.out.find("-:1 ItemList[0].HsnCd: error [2176]: HsnCd \"84818\" has 5 digits; an "
                            "HSN or SAC code has 4, 6 or 8\n"))
      << result.out;
  EXPECT_NE(std::string::npos, result.out.find("1 document checked: 0 valid, 1 with errors"));
}

TEST(EinvoiceProgram, JsonReportIsOneObjectPerDocument) {
  const ProcessResult result =
      run_einvoice({"check", "--json", "--today", "2026-12-15", "-"},
                   {.stdin_mode = StdinMode::kData, .stdin_data = "{\"Version\":\n[]\n"});
  EXPECT_EQ(65, result.exit_status);
  EXPECT_EQ(
      "{\"document\":\"-:1\",\"valid\":false,\"irn\":null,\"registered\":false,\"findings\":[{"
      "\"path\":\"$\",\"severity\":\"error\",\"code\":null,\"message\":\"not JSON: expected a "
      "value, found the end of the document at line 1, column 12\"}]}\n"
      "{\"document\":\"-:2\",\"valid\":false,\"irn\":null,\"registered\":false,\"findings\":[{"
      "\"path\":\"$\",\"severity\":\"error\",\"code\":null,\"message\":\"the document is an array; "
      "an e-invoice is a JSON object\"}]}\n"
      "{\"documents\":2,\"valid\":0,\"with_errors\":2,\"warnings\":0,\"registered\":false,"
      "\"left_to_portal\":[\"whether each GSTIN (the ship-to one too) is registered and active "
      "(3028, 3029)\",\"the supplier's taxpayer type (2300, 3026)\",\"whether each HSN code is in "
      "the portal's HSN master (2176)\",\"whether the document number was registered before "
      "(2150)\"]}\n",
      result.out);
}

// A member nested far past the limit in an otherwise valid document: each
// subcommand refuses that document and goes on to the next.
TEST(EinvoiceProgram, ADeeplyNestedMemberIsAFindingInEverySubcommand) {
  std::string deep = one_line("interstate.json");
  deep.insert(deep.find('{') + 1,
              "\"X\":" + std::string(100000, '[') + std::string(100000, ']') + ",");
  const std::string input = deep + "\n" + one_line("interstate.json") + "\n";
  const std::vector<std::string> commands[] = {
      {"check", "--today", "2026-12-15"},
      {"prepare", "--today", "2026-12-15"},
      {"irn"},
  };
  for (const std::vector<std::string>& command : commands) {
    const ProcessResult result =
        run_einvoice(command, {.stdin_mode = StdinMode::kData, .stdin_data = input});
    EXPECT_EQ(65, result.exit_status) << command[0] << "\n" << result.err;
    EXPECT_NE(std::string::npos, (result.out + result.err)
                                     .find("-:1 $: error: not JSON: nesting deeper than 64 "
                                           "levels at line 1, column"))
        << command[0] << "\n"
        << result.out.substr(0, 2000) << result.err.substr(0, 2000);
  }
}

TEST(EinvoiceProgram, IrnOfThePublishedVector) {
  std::string text = one_line("interstate.json");
  text.replace(text.find("KA/2026/101"), 11, "2019-20/KA/1");
  text.replace(text.find("10/12/2026"), 10, "15/06/2019");
  const ProcessResult result =
      run_einvoice({"irn"}, {.stdin_mode = StdinMode::kData, .stdin_data = text});
  EXPECT_EQ(0, result.exit_status) << result.err;
  EXPECT_EQ("2019-20/KA/1 23f498ee41441ecad30f72ba5b9907506c3df70a17b0e0dff46b76a786400662\n",
            result.out);
}

// Documents with the features of ones the portal registered (its sandbox's
// GSTINs, member names in capitals, nulls, numbers in mixed case hashed as
// written before June 2025, a value-only note, reverse charge, an export with
// tax, the portal's own signed answer, lines rounded by an ERP): none has an
// error, and each one's IRN is the one it carries.
TEST(EinvoiceProgram, RegisteredDocumentsPassAndKeepTheirIrns) {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(kFixtures + "registered")) {
    files.push_back(entry.path().string());
  }
  std::sort(files.begin(), files.end());
  ASSERT_GE(files.size(), 6u);
  std::string stream;
  for (const std::string& file : files) {
    std::vector<std::string> args = {"check", "--sandbox", "--today", "2026-12-15", file};
    const ProcessResult checked = run_einvoice(args);
    EXPECT_EQ(0, checked.exit_status) << file << "\n" << checked.out << checked.err;
    EXPECT_EQ(std::string::npos, checked.out.find(": error")) << file << "\n" << checked.out;

    const std::string text = read_file(file);
    const std::size_t at = text.find("\"Irn\"");
    ASSERT_NE(std::string::npos, at) << file;
    const std::size_t open = text.find('"', text.find(':', at)) + 1;
    const std::string irn = text.substr(open, 64);
    const ProcessResult irns = run_einvoice({"irn", "--sandbox", file});
    EXPECT_EQ(0, irns.exit_status) << file << "\n" << irns.out << irns.err;
    EXPECT_NE(std::string::npos, irns.out.find(" " + irn + "\n")) << file << "\n" << irns.out;
    stream += text;
  }
  // The same documents one after another, pretty-printed or not, as jq
  // writes them: a stream of documents.
  const ProcessResult all = run_einvoice({"check", "--sandbox", "--today", "2026-12-15"},
                                         {.stdin_mode = StdinMode::kData, .stdin_data = stream});
  EXPECT_EQ(0, all.exit_status) << all.out << all.err;
  EXPECT_NE(std::string::npos, all.out.find(std::to_string(files.size()) + " documents checked: " +
                                            std::to_string(files.size()) + " valid"))
      << all.out;
  // Without --sandbox the sandbox's GSTINs are what production refuses.
  const ProcessResult production = run_einvoice(
      {"check", "--today", "2026-12-15", kFixtures + "registered/erp_sandbox_2022.json"});
  EXPECT_EQ(65, production.exit_status) << production.out;
}

TEST(EinvoiceProgram, GstinVectors) {
  ProcessResult result = run_einvoice({"gstin", "27AAPFU0939F1ZV", "29AAFCC9980M1ZR"});
  EXPECT_EQ(0, result.exit_status);
  EXPECT_EQ(0u, result.out.find("27AAPFU0939F1ZV: valid; a regular taxpayer; state 27 "
                                "(Maharashtra), PAN AAPFU0939F\n"
                                "29AAFCC9980M1ZR: valid; a regular taxpayer; state 29 "
                                "(Karnataka), PAN AAFCC9980M\n"))
      << result.out;
  result = run_einvoice(
      {"gstin", "29AABCF8078M1C8", "06DELI09652G1DA", "0717UNO00157UNO", "9917SGP29001OST"});
  EXPECT_EQ(0, result.exit_status);
  EXPECT_EQ(0u,
            result.out.find("29AABCF8078M1C8: valid; an e-commerce operator collecting tax at "
                            "source (TCS); state 29 (Karnataka), PAN AABCF8078M\n"
                            "06DELI09652G1DA: valid; a tax deductor (TDS); state 06 (Haryana), "
                            "TAN DELI09652G\n"
                            "0717UNO00157UNO: valid; a UIN holder (an embassy, a UN body or "
                            "another notified person); state 07 (Delhi)\n"
                            "9917SGP29001OST: valid; a supplier of online services from outside "
                            "India (OIDAR); state 99 (Centre Jurisdiction)\n"))
      << result.out;
  result = run_einvoice({"gstin", "27AAPFU0939F1ZW"});
  EXPECT_EQ(65, result.exit_status);
  EXPECT_EQ(0u, result.out.find("27AAPFU0939F1ZW: invalid: it ends in 'W', but its check "
                                "character is 'V'\n"));
}

TEST(EinvoiceProgram, InputsAndOutputsThatFail) {
  const Folder folder;
  const std::string input = folder.file("one.json", read_file(kFixtures + "interstate.json"));
  ProcessResult result =
      run_einvoice({"check", "--today", "2026-12-15", folder.path("none.json"), input});
  EXPECT_EQ(66, result.exit_status);
  EXPECT_NE(std::string::npos,
            result.out.find("none.json: cannot read: No such file or directory"));
  EXPECT_NE(std::string::npos, result.out.find("1 document checked: 1 valid"));

  result = run_einvoice({"prepare", "--today", "2026-12-15", "-o", input, input});
  EXPECT_EQ(73, result.exit_status);
  EXPECT_EQ(read_file(kFixtures + "interstate.json"), read_file(input));

  result =
      run_einvoice({"prepare", "--today", "2026-12-15", "-o", folder.path("no/such/out"), input});
  EXPECT_EQ(73, result.exit_status);

  result = run_einvoice(
      {"prepare", "--today", "2026-12-15", input},
      {.stdin_mode = StdinMode::kEmpty, .stdin_data = "", .stdout_mode = StdoutMode::kDevFull});
  EXPECT_EQ(74, result.exit_status);
  EXPECT_NE(std::string::npos, result.err.find("No space left on device"));

  // A run that has failed already and cannot write its report either ends
  // as a failed write, with the line that says so after its own.
  for (const UnwritableOutput& c : kUnwritableOutputs) {
    result =
        run_einvoice({"check", "--today", "2026-12-15", folder.path("none.json"), input},
                     {.stdin_mode = StdinMode::kEmpty, .stdin_data = "", .stdout_mode = c.mode});
    EXPECT_EQ(74, result.exit_status);
    EXPECT_EQ(c.error_line, result.err);
  }

  // --today in the form of the document's own dates, or the ISO form; a day
  // the calendar lacks is said to be none, in either.
  result = run_einvoice({"check", "--today", "15/12/2026", input});
  EXPECT_EQ(0, result.exit_status) << result.err;
  for (const char* no_such_day : {"2026-02-30", "30/02/2026"}) {
    result = run_einvoice({"check", "--today", no_such_day, input});
    EXPECT_EQ(2, result.exit_status);
    EXPECT_EQ(std::string("error: --today ") + no_such_day + " is no such date\n", result.err);
  }
  result = run_einvoice({"check", "--today", "15.12.2026", input});
  EXPECT_EQ(2, result.exit_status);
  EXPECT_EQ("error: --today takes a date written yyyy-mm-dd or dd/mm/yyyy, not '15.12.2026'\n",
            result.err);
}

// The portal gives no IRN to a document it refuses, so irn prints none for
// one: its errors, and status 65.
TEST(EinvoiceProgram, IrnOfADocumentThePortalRefusesIsNotPrinted) {
  std::string text = one_line("interstate.json");
  text.replace(text.find("\"INV\""), 5, "\"XYZ\"");
  const ProcessResult result = run_einvoice({"irn", "--today", "2026-12-15"},
                                            {.stdin_mode = StdinMode::kData, .stdin_data = text});
  EXPECT_EQ(65, result.exit_status);
  EXPECT_EQ("", result.out);
  EXPECT_NE(std::string::npos, result.err.find("-:1 DocDtls.Typ: error")) << result.err;
  EXPECT_NE(std::string::npos,
            result.err.find("-:1 $: error: no IRN: the portal refuses a document with an error\n"))
      << result.err;
}

TEST(EinvoiceProgram, VersionIsPrintedBeforeAnyCommand) {
  for (const char* flag : {"--version", "-V"}) {
    const ProcessResult result = run_einvoice({flag});
    EXPECT_EQ(0, result.exit_status);
    EXPECT_EQ("kestrelle-einvoice " KESTRELLE_VERSION "\n", result.out);
    EXPECT_EQ("", result.err);
  }
  EXPECT_NE(std::string::npos, run_einvoice({"--help"}).out.find("-V, --version  Print version"));
  EXPECT_EQ(2, run_einvoice({"check", "--version"}).exit_status);
}

// The renderer is a module the program opens only to render: a copy of the
// program without it beside it still checks documents, and its pdf command
// says where it looked, with the status of a file it needs that cannot be
// read, and writes nothing. The program in the build tree opens the module
// from beside it under a small stack limit: opening the module takes no
// stack of the main thread's. (Below about 40 KiB, HarfBuzz's subsetter
// itself may run out, by where the kernel happens to place the stack.)
TEST(EinvoiceProgram, RendersWithTheModuleBesideItAndSaysWhyWithout) {
  const Folder folder;
  const std::string alone = folder.path("kestrelle-einvoice");
  std::filesystem::copy_file(KESTRELLE_EINVOICE_BINARY, alone);
  std::filesystem::permissions(alone, std::filesystem::perms::owner_all);
  const std::string input = kFixtures + "interstate.json";
  const ProcessResult checked = run_process({alone, "check", "--today", "2026-12-15", input});
  EXPECT_EQ(0, checked.exit_status) << checked.err;
  const std::string pdf = folder.path("one.pdf");
  const ProcessResult refused =
      run_process({alone, "pdf", "--today", "2026-12-15", "-o", pdf, input});
  EXPECT_EQ(72, refused.exit_status);
  EXPECT_TRUE(refused.out.starts_with("Error: cannot find the tax invoice renderer: no " +
                                      folder.path("../lib/")))
      << refused.out;
  EXPECT_NE(std::string::npos, refused.out.find(" nor " + folder.path("tax-invoice-renderer.so\n")))
      << refused.out;
  EXPECT_NE(std::string::npos,
            refused.out.find(":1, as the tax invoice renderer cannot be opened. "))
      << refused.out;
  EXPECT_FALSE(std::filesystem::exists(pdf));

#if defined(__SANITIZE_ADDRESS__)
  const std::string stack = "--stack=unlimited";  // the sanitizer's own frames need far more
#else
  const std::string stack = "--stack=65536";
#endif
  const ProcessResult rendered =
      run_process({"/usr/bin/prlimit", stack, "--", KESTRELLE_EINVOICE_BINARY, "pdf", "--today",
                   "2026-12-15", "-o", pdf, input});
  EXPECT_EQ(0, rendered.signal);
  EXPECT_EQ(0, rendered.exit_status) << rendered.err;
  EXPECT_EQ("%PDF-", read_file(pdf).substr(0, 5));
}

mode_t mode_of(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(0, ::stat(path.c_str(), &info)) << path;
  return info.st_mode & 07777;
}

// prepare -o gives a new file the umask's mode and keeps an old file's, and
// writes through a symbolic link to the file it names, keeping the link.
TEST(EinvoiceProgram, PrepareKeepsModesAndLinks) {
  const Folder folder;
  const std::string input = folder.file("one.json", read_file(kFixtures + "interstate.json"));
  const std::vector<std::string> prepare = {"prepare", "--today", "2026-12-15", input, "-o"};
  const auto run_to = [&](const std::string& out) {
    std::vector<std::string> args = prepare;
    args.push_back(out);
    return run_einvoice(args);
  };

  const mode_t umask_before = ::umask(027);
  const std::string fresh = folder.path("fresh.jsonl");
  EXPECT_EQ(0, run_to(fresh).exit_status);
  EXPECT_EQ(0640u, mode_of(fresh));
  ::umask(umask_before);

  const std::string shared = folder.file("shared.jsonl", "old\n");
  ASSERT_EQ(0, ::chmod(shared.c_str(), 0664));
  EXPECT_EQ(0, run_to(shared).exit_status);
  EXPECT_EQ(0664u, mode_of(shared));
  EXPECT_EQ(read_file(fresh), read_file(shared));

  std::filesystem::create_directory(folder.path("real"));
  const std::string target = folder.file("real/priced.jsonl", "old\n");
  ASSERT_EQ(0, ::chmod(target.c_str(), 0604));
  const std::string link = folder.path("priced.jsonl");
  std::filesystem::create_symlink("real/priced.jsonl", link);
  EXPECT_EQ(0, run_to(link).exit_status);
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(read_file(fresh), read_file(target));
  EXPECT_EQ(0604u, mode_of(target));

  // A link to a file not there yet makes it.
  const std::string dangling = folder.path("later.jsonl");
  std::filesystem::create_symlink("real/later.jsonl", dangling);
  EXPECT_EQ(0, run_to(dangling).exit_status);
  EXPECT_TRUE(std::filesystem::is_symlink(dangling));
  EXPECT_EQ(read_file(fresh), read_file(folder.path("real/later.jsonl")));

  EXPECT_EQ((std::vector<std::string>{"fresh.jsonl", "later.jsonl", "one.json", "priced.jsonl",
                                      "real", "shared.jsonl"}),
            files_in(folder.path("")));
  EXPECT_EQ((std::vector<std::string>{"later.jsonl", "priced.jsonl"}),
            files_in(folder.path("real")));
}

// Runs kestrelle-einvoice with `args` under a limit on its address space
// that climbs from where the program cannot start to where it reads its
// input whole and ends with 65 (its input has an error), calling `check`
// after each run. A run that runs out of memory must end with its one line
// and 71, and some run must.
[[maybe_unused]] void climb_memory_limit(const std::vector<std::string>& args,
                                         const std::function<void()>& check) {
  int out_of_memory = 0;
  bool finished = false;
  for (int mib = 8; mib <= 512 && !finished; mib += 4) {
    SCOPED_TRACE(std::to_string(mib) + " MiB");
    std::vector<std::string> command = {"/usr/bin/prlimit", "--as=" + std::to_string(mib << 20),
                                        "--", KESTRELLE_EINVOICE_BINARY};
    command.insert(command.end(), args.begin(), args.end());
    const ProcessResult r = run_process(command);
    if (r.exit_status == 71) {
      ++out_of_memory;
      EXPECT_EQ("Error: out of memory\n", r.err);
    }
    finished = r.exit_status == 65;
    check();
  }
  EXPECT_TRUE(finished);
  EXPECT_GT(out_of_memory, 0);
}

// A stop signal while prepare waits for its input removes the temporary
// file it is writing, and the program still ends by that signal.
TEST(EinvoiceProgram, PrepareStoppedBySignalLeavesNoTemporary) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    const Folder folder;
    const std::string out = folder.path("priced.jsonl");
    // The signal waits for the temporary to be there, or the test shows
    // nothing.
    bool seen = false;
    ProcessOptions options;
    options.stdin_mode = StdinMode::kHeldOpen;
    options.signal = signal;
    options.signal_when = [&](int) {
      for (const std::string& name : files_in(folder.path(""))) {
        if (name.starts_with(".priced.jsonl.")) seen = true;
      }
      return seen;
    };
    const ProcessResult result =
        run_einvoice({"prepare", "--today", "2026-12-15", "-o", out, "-"}, options);
    EXPECT_TRUE(seen);
    EXPECT_EQ(signal, result.signal);
    EXPECT_EQ(std::vector<std::string>{}, files_in(folder.path("")));
  }
}

// Run out of memory while reading a long document, prepare ends with its
// one line and status 71 and leaves no temporary file. The memory a run
// needs moves with the build, so the limit on its address space climbs from
// where the program cannot start to where it reads the document whole; the
// last runs to run out did so long after the temporary was made.
TEST(EinvoiceProgram, PrepareOutOfMemoryLeavesNoTemporary) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's shadow memory does not fit under a limit on address space";
#else
  const Folder folder;
  const std::string input = folder.file(
      "long.json", "{\"Version\":\"1.1\",\"Note\":\"" + std::string(10u << 20, 'a') + "\"}\n");
  const std::string out = folder.path("priced.jsonl");
  climb_memory_limit({"prepare", "--today", "2026-12-15", "-o", out, input}, [&] {
    EXPECT_EQ((std::vector<std::string>{"long.json"}), files_in(folder.path("")));
  });
#endif
}

constexpr const char* kRenderedNote =
    " Rendered on this machine: a printed invoice is a registered e-invoice only with the "
    "portal's IRN and signed QR code on it.\n";

// A document with an error is reported as check reports it and not
// rendered; the others each get a file named from their number, a second
// document of the same number a file of its own, and no temporary file is
// left behind.
TEST(EinvoicePdf, RendersEachValidDocumentToItsOwnFile) {
  const Folder folder;
  std::string credit_note = one_line("credit_note.json");
  credit_note.replace(credit_note.find("CN/26/3"), 7, "KA/2026/101");
  std::string broken = one_line("interstate.json");
  broken.replace(broken.find("KA/2026/101"), 11, "KA/2026/109");
  broken.replace(broken.find("84818030"), 8, "84818");
  const std::string input = folder.file(
      "in.jsonl", one_line("interstate.json") + "\n" + credit_note + "\n" + broken + "\n");
  const std::string out = folder.path("out");

  const ProcessResult result =
      run_einvoice({"pdf", "--today", "2026-12-15", "--out-dir", out, input});
  EXPECT_EQ(65, result.exit_status) << result.err;
  const std::string finding =
      input +
      ":3 ItemList[0].HsnCd: error [2176]: HsnCd \"84818\" has 5 digits; an HSN or SAC "
      "code has 4, 6 or 8\n";
  EXPECT_EQ(input + ":1: wrote " + out + "/KA_2026_101.pdf, 1 page\n" + input + ":2: wrote " + out +
                "/KA_2026_101-2.pdf, 1 page\n" + finding +
                "3 documents: 2 rendered (2 pages), 1 with errors not rendered." + kRenderedNote,
            result.out);
  EXPECT_EQ("", result.err);
  EXPECT_NE(std::string::npos,
            run_einvoice({"check", "--today", "2026-12-15", input}).out.find(finding));

  EXPECT_EQ((std::vector<std::string>{"KA_2026_101-2.pdf", "KA_2026_101.pdf"}), files_in(out));
  for (const std::string& name : files_in(out)) {
    SCOPED_TRACE(name);
    EXPECT_EQ(0, run_process({"/usr/bin/qpdf", "--check", out + "/" + name}).exit_status);
  }
  const std::string text =
      run_process({"/usr/bin/pdftotext", "-layout", out + "/KA_2026_101.pdf", "-"}).out;
  EXPECT_NE(std::string::npos, text.find("KA/2026/101")) << text;
  EXPECT_NE(std::string::npos, text.find("Umiya Fabricators")) << text;
  EXPECT_NE(
      std::string::npos,
      run_process({"/usr/bin/pdftotext", out + "/KA_2026_101-2.pdf", "-"}).out.find("CREDIT NOTE"));
}

// A document in any script of India is rendered with status 0 and its
// names given back by pdftotext; characters no installed font has are one
// warning per document and script, however many there are and wherever.
TEST(EinvoicePdf, EveryScriptIsPrintedAndWhatNoFontHasIsOneWarningPerScript) {
  const Folder folder;
  const std::string bengali = "\u09B6\u09CD\u09B0\u09C0 \u09A6\u09C1\u09B0\u09CD\u0997\u09BE";
  std::string first = one_line("interstate.json");
  first.replace(first.find("Umiya Fabricators"), 17, bengali + " \U00013000\U00013001");
  first.replace(first.find("Plot 7, MIDC Bhosari"), 20, "Plot 7 \U00013002\U00013000");
  first.replace(first.find("Brass valve 25 mm"), 17, "Brass valve \U00010000");
  const std::string urdu = "\u0645\u062D\u0645\u062F \u0627\u0633\u0644\u0645";
  const std::string tamil = "\u0BAE\u0BC1\u0BB0\u0BC1\u0B95\u0BA9\u0BCD";
  std::string second = one_line("interstate.json");
  second.replace(second.find("KA/2026/101"), 11, "KA/2026/102");
  second.replace(second.find("Umiya Fabricators"), 17, urdu);
  second.replace(second.find("Plot 7, MIDC Bhosari"), 20, tamil + " Street");
  const std::string input = folder.file("in.jsonl", first + "\n" + second + "\n");
  const std::string out = folder.path("out");

  const ProcessResult result =
      run_einvoice({"pdf", "--today", "2026-12-15", "--out-dir", out, input});
  EXPECT_EQ(0, result.exit_status) << result.out << result.err;
  EXPECT_EQ(input +
                ":1 $: warning: recipient name, recipient address: no installed font has the Egyp "
                "characters U+13000 U+13001 U+13002, which are left out\n" +
                input +
                ":1 $: warning: line 1 description: no installed font has the Linb characters "
                "U+10000, which are left out\n" +
                input + ":1: wrote " + out + "/KA_2026_101.pdf, 1 page\n" + input + ":2: wrote " +
                out + "/KA_2026_102.pdf, 1 page\n" +
                "2 documents: 2 rendered (2 pages), 0 with errors not rendered." + kRenderedNote,
            result.out);
  const auto text = [&](const std::string& name) {
    std::string extracted = run_process({"/usr/bin/pdftotext", out + "/" + name, "-"}).out;
    // Text read from the right comes between the embedding marks pdftotext
    // adds around it.
    for (const std::string mark : {"\u202B", "\u202C"}) {
      for (std::size_t at = extracted.find(mark); at != std::string::npos;
           at = extracted.find(mark)) {
        extracted.erase(at, mark.size());
      }
    }
    return extracted;
  };
  EXPECT_NE(std::string::npos, text("KA_2026_101.pdf").find(bengali));
  EXPECT_NE(std::string::npos, text("KA_2026_101.pdf").find("Plot 7"));
  EXPECT_NE(std::string::npos, text("KA_2026_102.pdf").find(urdu));
  EXPECT_NE(std::string::npos, text("KA_2026_102.pdf").find(tamil + " Street"));
}

// -o writes one document's file, or with "-" streams it; it refuses a
// second document, an input as its output, and --out-dir beside it, and
// then writes nothing.
TEST(EinvoicePdf, DashOWritesOneDocument) {
  const Folder folder;
  const std::string input = folder.file("one.json", read_file(kFixtures + "sez.json"));
  const std::string pdf = folder.path("one.pdf");
  ProcessResult result = run_einvoice({"pdf", "--today", "2026-12-15", "-o", pdf, input});
  EXPECT_EQ(0, result.exit_status) << result.out << result.err;
  EXPECT_EQ(input + ":1: wrote " + pdf +
                ", 1 page\n1 document: 1 rendered (1 page), 0 with errors "
                "not rendered." +
                kRenderedNote,
            result.out);

  result = run_einvoice({"pdf", "--today", "2026-12-15", "-o", "-"},
                        {.stdin_mode = StdinMode::kData, .stdin_data = read_file(input)});
  EXPECT_EQ(0, result.exit_status) << result.err;
  EXPECT_TRUE(result.out == read_file(pdf)) << "the streamed PDF is not the file's bytes";
  EXPECT_EQ(
      std::string("1 document: 1 rendered (1 page), 0 with errors not rendered.") + kRenderedNote,
      result.err);

  const std::string two =
      folder.file("two.jsonl", one_line("sez.json") + "\n" + one_line("interstate.json") + "\n");
  const std::string second = folder.path("second.pdf");
  result = run_einvoice({"pdf", "--today", "2026-12-15", "-o", second, two});
  EXPECT_EQ(65, result.exit_status);
  EXPECT_EQ(two + ":2: -o writes the PDF of one document, and this is a second; give --out-dir " +
                "DIR to write one file per document\n2 documents: 0 rendered (0 pages), 0 with " +
                "errors not rendered. Stopped at " + two +
                ":2, a second document for -o; nothing was written." + kRenderedNote,
            result.out);
  EXPECT_FALSE(std::filesystem::exists(second));

  result = run_einvoice({"pdf", "--today", "2026-12-15", "-o", input, input});
  EXPECT_EQ(73, result.exit_status);
  EXPECT_NE(std::string::npos, result.out.find(input + ": is an input")) << result.out;
  EXPECT_EQ(read_file(kFixtures + "sez.json"), read_file(input));

  result = run_einvoice({"pdf", "-o", second, "--out-dir", folder.path("x"), input});
  EXPECT_EQ(2, result.exit_status);
  EXPECT_FALSE(std::filesystem::exists(folder.path("x")));
  EXPECT_EQ((std::vector<std::string>{"one.json", "one.pdf", "two.jsonl"}),
            files_in(folder.path("")));
}

// --out-dir gives a file a name not yet there in one step and replaces a
// file of its name, but never an input of the run, even one named like its
// output.
TEST(EinvoicePdf, OutDirReplacesOldFilesButNeverAnInput) {
  const Folder folder;
  const std::string named_like_output =
      folder.file("KA_2026_101.pdf", read_file(kFixtures + "interstate.json"));
  ProcessResult result = run_einvoice({"pdf", "--today", "2026-12-15", "--out-dir", folder.path(""),
                                       named_like_output, kFixtures + "sez.json"});
  EXPECT_EQ(73, result.exit_status) << result.out << result.err;
  EXPECT_NE(std::string::npos,
            result.out.find("KA_2026_101.pdf: is an input; pdf never writes over its input"))
      << result.out;
  EXPECT_EQ(read_file(kFixtures + "interstate.json"), read_file(named_like_output));
  EXPECT_TRUE(read_file(folder.path("KA_2026_103.pdf")).starts_with("%PDF-"));

  result = run_einvoice({"pdf", "--today", "2026-12-15", "--out-dir", folder.path(""),
                         kFixtures + "interstate.json", kFixtures + "sez.json"});
  EXPECT_EQ(0, result.exit_status) << result.out << result.err;
  EXPECT_TRUE(read_file(named_like_output).starts_with("%PDF-"));
  EXPECT_EQ((std::vector<std::string>{"KA_2026_101.pdf", "KA_2026_103.pdf"}),
            files_in(folder.path("")));
}

// The printed page read back by pdftotext, laid out, with every run of
// spaces made one, so that a label and its value read as "Port INBLR4".
std::string printed_text(const std::string& pdf, bool keep_lines = false) {
  const ProcessResult text = run_process({"/usr/bin/pdftotext", "-layout", pdf, "-"});
  EXPECT_EQ(0, text.exit_status) << text.err;
  std::string flat;
  for (char c : text.out) {
    const bool space = c == ' ' || c == '\f' || (!keep_lines && c == '\n');
    if (space && (flat.empty() || flat.back() == ' ' || flat.back() == '\n')) continue;
    flat += space ? ' ' : c;
  }
  return flat;
}

// One document's PDF, rendered by the program from `text`.
std::string rendered_pdf(const Folder& folder, const std::string& text) {
  const std::string input = folder.file("in.json", text);
  const std::string pdf = folder.path("out.pdf");
  const ProcessResult result = run_einvoice({"pdf", "--today", "2026-12-15", "-o", pdf, input});
  EXPECT_EQ(0, result.exit_status) << result.out << result.err;
  EXPECT_EQ(0, run_process({"/usr/bin/qpdf", "--check", pdf}).exit_status);
  return pdf;
}

std::string with_replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(std::string::npos, at) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

struct PrintedCase {
  std::string name;
  std::string document;
  std::vector<std::string> shown;
  std::vector<std::string> not_shown = {};
};

// What Rule 46 and Rule 53 make a printed invoice or note carry, and what
// its reader needs, read back from the page.
TEST(EinvoicePdf, PrintsWhatTheRulesRequireOfEachKindOfSupply) {
  const std::string freight = read_file(kFixtures + "freight_and_delivery.json");
  const std::string sez = read_file(kFixtures + "sez.json");
  const std::vector<PrintedCase> cases = {
      {"a credit note names the invoice it amends",
       read_file(kFixtures + "credit_note.json"),
       {"CREDIT NOTE", "Credit note no. CN/26/3", "Original invoice KA/2026/88 dated 01/12/2026"}},
      {"an export under bond",
       read_file(kFixtures + "export.json"),
       {"SUPPLY MEANT FOR EXPORT UNDER BOND OR LETTER OF UNDERTAKING WITHOUT PAYMENT OF "
        "INTEGRATED TAX",
        "Country of destination US", "Port INBLR4", "Currency USD"},
       {"ON PAYMENT OF INTEGRATED TAX"}},
      {"an export on payment of IGST, with its shipping bill",
       read_file(kFixtures + "registered/export_with_tax.json"),
       {"SUPPLY MEANT FOR EXPORT ON PAYMENT OF INTEGRATED TAX", "Country of destination LK",
        "Shipping bill 8812345 dated 04/12/2025"},
       {"UNDER BOND"}},
      {"a supply to an SEZ unit on payment of IGST",
       sez,
       {"SUPPLY TO SEZ UNIT OR SEZ DEVELOPER FOR AUTHORISED OPERATIONS ON PAYMENT OF "
        "INTEGRATED TAX"},
       {"UNDER BOND", "EXPORT"}},
      {"a supply to an SEZ unit under bond",
       with_replaced(sez, "\"SEZWP\"", "\"SEZWOP\""),
       {"SUPPLY TO SEZ UNIT OR SEZ DEVELOPER FOR AUTHORISED OPERATIONS UNDER BOND OR LETTER OF "
        "UNDERTAKING WITHOUT PAYMENT OF INTEGRATED TAX"},
       {"ON PAYMENT"}},
      {"a deemed export carries no endorsement",
       with_replaced(sez, "\"SEZWP\"", "\"DEXP\""),
       {"Supply Deemed export"},
       {"SUPPLY MEANT", "SUPPLY TO SEZ"}},
      {"a domestic supply carries none either",
       read_file(kFixtures + "interstate.json"),
       {"Reverse charge No"},
       {"SUPPLY MEANT", "SUPPLY TO SEZ", "Payable to the supplier"}},
      {"reverse charge, with a total that leaves the tax out",
       read_file(kFixtures + "registered/reverse_charge.json"),
       {"Reverse charge Yes, tax payable by the recipient",
        "Tax on this supply is payable by the recipient on reverse charge",
        "Payable to the supplier \u20B938,000.00",
        "Tax payable by the recipient on reverse charge"}},
      {"reverse charge, with a total that includes the tax",
       with_replaced(read_file(kFixtures + "interstate.json"), "\"SupTyp\": \"B2B\"",
                     "\"SupTyp\": \"B2B\", \"RegRev\": \"Y\""),
       {"Total \u20B94,602.00", "Tax payable on reverse charge -\u20B9702.00",
        "Payable to the supplier \u20B93,900.00"}},
      {"addresses, transport, payment and figures as given",
       freight,
       {"SHIP TO", "Kaveri Pumps Ltd, Site Office", "Nelamangala 562123", "DISPATCH FROM",
        "Cauvery Warehouse", "Hoskote 562114", "Transporter Nandi Roadlines",
        "Vehicle no. KA05MN4321", "Payee: Cauvery Precision Engineering", "Account: 50200012345678",
        "IFSC: HDFC0000523", "Mode: NEFT", "Terms: Net 30", "Credit days: 30",
        "Amount due: \u20B91,22,430.00", "3 NOS \u20B933.333", "1 NOS \u20B999,999.999",
        // A line without a quantity prints none: its rate follows its code.
        "998719 \u20B92,500.00", "Other charges on lines \u20B9100.00",
        "Other charges \u20B9250.00", "Discount -\u20B950.00", "HSN/SAC summary"},
       {"0 NOS", "\u20B933.33 ", "\u20B91,00,000.00 \u20B90.00", "SHIP TO Kaveri Pumps Ltd 44"}},
      {"the portal's e-way bill",
       with_replaced(freight, "\"EwbDtls\"",
                     "\"EwbNo\": 391001234567, \"EwbDt\": \"2026-12-11 10:15:00\", "
                     "\"EwbValidTill\": \"2026-12-12 23:59:00\", \"EwbDtls\""),
       {"E-way bill no. 391001234567", "E-way bill date 2026-12-11 10:15:00",
        "Valid until 2026-12-12 23:59:00"}},
  };
  for (const PrintedCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Folder folder;
    const std::string text = printed_text(rendered_pdf(folder, c.document));
    for (const std::string& shown : c.shown) {
      EXPECT_NE(std::string::npos, text.find(shown)) << "missing \"" << shown << "\" in:\n" << text;
    }
    for (const std::string& absent : c.not_shown) {
      EXPECT_EQ(std::string::npos, text.find(absent)) << "\"" << absent << "\" in:\n" << text;
    }
  }
}

// Paise of an amount as printed, "-₹1,22,430.00" or "₹0.50".
std::int64_t printed_paise(std::string amount) {
  const bool negative = amount.starts_with("-");
  std::int64_t paise = 0;
  for (char c : amount) {
    if (c >= '0' && c <= '9') paise = paise * 10 + (c - '0');
  }
  return negative ? -paise : paise;
}

// Every figure the closing block prints above the total adds up to it, as
// pdftotext reads them off the page.
TEST(EinvoicePdf, ThePrintedPartsAddUpToThePrintedTotal) {
  const std::regex row(
      "(Taxable value|CGST|SGST|IGST|Cess|Other charges on lines|Other charges|Discount|"
      "Round-off|Payable to the supplier|Total) (-?\u20B9[0-9,]+\\.[0-9]{2}) ?$");
  for (const std::string fixture :
       {"freight_and_delivery.json", "interstate.json", "intrastate_odd_paise.json",
        "credit_note.json", "export.json", "registered/reverse_charge.json",
        "registered/line_rounding.json", "registered/value_only_debit_note.json"}) {
    SCOPED_TRACE(fixture);
    const Folder folder;
    const std::string text =
        printed_text(rendered_pdf(folder, read_file(kFixtures + fixture)), true);
    // The closing block opens with the total in words.
    const std::size_t closing = text.find("Total in words");
    ASSERT_NE(std::string::npos, closing) << text;
    std::istringstream lines(text.substr(closing));
    std::int64_t parts = 0;
    std::optional<std::int64_t> total;
    int count = 0;
    for (std::string line; std::getline(lines, line) && !total;) {
      std::smatch match;
      if (!std::regex_search(line, match, row)) continue;
      const std::int64_t paise = printed_paise(match[2]);
      if (match[1] == "Total" || match[1] == "Payable to the supplier") {
        total = paise;
      } else {
        parts += paise;
        ++count;
      }
    }
    ASSERT_TRUE(total.has_value()) << text;
    EXPECT_GE(count, 2) << text;
    EXPECT_EQ(*total, parts) << text;
  }
}

std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// The copies Rule 48 names, each marked and numbered on its own: in one
// file one after another, or each in a file of its own.
TEST(EinvoicePdf, PrintsTheCopiesAskedForInOneFileOrInThree) {
  const Folder folder;
  const std::string input = folder.file("in.json", read_file(kFixtures + "interstate.json"));
  const std::string out = folder.path("out");
  ProcessResult result =
      run_einvoice({"pdf", "--today", "2026-12-15", "--copies", "all", "--out-dir", out, input});
  EXPECT_EQ(0, result.exit_status) << result.err;
  EXPECT_EQ(input + ":1: wrote " + out + "/KA_2026_101.pdf, 3 pages\n" +
                "1 document: 1 rendered (3 pages), 0 with errors not rendered." + kRenderedNote,
            result.out);
  std::string text = printed_text(out + "/KA_2026_101.pdf");
  EXPECT_EQ(0, run_process({"/usr/bin/qpdf", "--check", out + "/KA_2026_101.pdf"}).exit_status);
  for (const std::string mark :
       {"Original for recipient", "Duplicate for transporter", "Triplicate for supplier"}) {
    // At the head of its copy and at its foot.
    EXPECT_EQ(2u, count_of(text, mark)) << mark << " in:\n" << text;
  }
  EXPECT_EQ(3u, count_of(text, "Page 1 of 1")) << text;
  EXPECT_EQ(3u, count_of(text, "Authorised signatory")) << text;
  EXPECT_LT(text.find("Original for recipient"), text.find("Duplicate for transporter"));
  EXPECT_LT(text.find("Duplicate for transporter"), text.find("Triplicate for supplier"));

  result = run_einvoice({"pdf", "--today", "2026-12-15", "--copies", "triplicate,original",
                         "--copy-files", "-o", folder.path("one.pdf"), input});
  EXPECT_EQ(0, result.exit_status) << result.err;
  EXPECT_EQ(input + ":1: wrote " + folder.path("one.pdf") + ", 1 page\n" + input + ":1: wrote " +
                folder.path("one-triplicate.pdf") + ", 1 page\n" +
                "1 document: 1 rendered (2 pages), 0 with errors not rendered." + kRenderedNote,
            result.out);
  text = printed_text(folder.path("one.pdf"));
  EXPECT_EQ(1u, count_of(text, "Original for recipient")) << text;
  EXPECT_EQ(0u, count_of(text, "Triplicate for supplier")) << text;
  text = printed_text(folder.path("one-triplicate.pdf"));
  EXPECT_EQ(2u, count_of(text, "Triplicate for supplier")) << text;
  EXPECT_EQ(0u, count_of(text, "Original for recipient")) << text;

  // An invoice of services has no transporter: its duplicate is the
  // supplier's.
  const std::string services =
      folder.file("services.json", read_file(kFixtures + "registered/portal_answer.json"));
  result = run_einvoice({"pdf", "--today", "2026-12-15", "--copies", "duplicate", "-o",
                         folder.path("services.pdf"), services});
  EXPECT_EQ(0, result.exit_status) << result.err;
  text = printed_text(folder.path("services.pdf"));
  EXPECT_EQ(2u, count_of(text, "Duplicate for supplier")) << text;
  EXPECT_EQ(0u, count_of(text, "transporter")) << text;

  result = run_einvoice(
      {"pdf", "--today", "2026-12-15", "--copies", "all", "--copy-files", "--out-dir", out, input});
  EXPECT_EQ(0, result.exit_status) << result.err;
  EXPECT_EQ((std::vector<std::string>{"KA_2026_101-duplicate.pdf", "KA_2026_101-triplicate.pdf",
                                      "KA_2026_101.pdf"}),
            files_in(out));
}

TEST(EinvoicePdf, RefusesCopiesItCannotPrint) {
  const Folder folder;
  const std::string input = folder.file("in.json", read_file(kFixtures + "interstate.json"));
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--copies", "quadruplicate", "--out-dir", folder.path("out")},
       "error: --copies takes original, duplicate, triplicate or all, or a list of them joined "
       "by commas, not 'quadruplicate'\n"},
      {{"--copies", "all", "--copy-files", "-o", "-"},
       "error: --copy-files writes a file for each copy; -o - has room for one PDF\n"},
  };
  for (const auto& [options, error] : cases) {
    std::vector<std::string> args = {"pdf"};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(input);
    const ProcessResult result = run_einvoice(args);
    EXPECT_EQ(2, result.exit_status);
    EXPECT_EQ("", result.out);
    EXPECT_EQ(error, result.err);
  }
  EXPECT_EQ((std::vector<std::string>{"in.json"}), files_in(folder.path("")));
}

// The interstate fixture numbered KA/2026/<first>, KA/2026/<first + 1>...:
// `count` documents of one line each, every one to be rendered.
std::string numbered_documents(int first, int count) {
  const std::string line = one_line("interstate.json");
  const std::size_t at = line.find("KA/2026/101");
  std::string documents;
  for (int n = first; n < first + count; ++n) {
    documents += line.substr(0, at) + "KA/2026/" + std::to_string(n) + line.substr(at + 11) + "\n";
  }
  return documents;
}

std::vector<std::string> temporaries_in(const std::string& folder) {
  std::vector<std::string> found;
  for (const std::string& name : files_in(folder)) {
    if (name.ends_with(".tmp")) found.push_back(name);
  }
  return found;
}

// A file whose name a folder holds costs only its document: the others are
// written and said written, the one not written is named with why, and the
// run still ends with its summary and a status that says a file was not
// created.
TEST(EinvoicePdf, ANameTakenByAFolderCostsOnlyItsDocument) {
  const Folder folder;
  const std::string input = folder.file("in.jsonl", numbered_documents(1, 3));
  const std::string out = folder.path("out");
  std::filesystem::create_directories(out + "/KA_2026_2.pdf");
  const ProcessResult result =
      run_einvoice({"pdf", "--today", "2026-12-15", "--out-dir", out, input});
  EXPECT_EQ(73, result.exit_status);
  EXPECT_EQ(input + ":1: wrote " + out + "/KA_2026_1.pdf, 1 page\n" + input + ":2: " + out +
                "/KA_2026_2.pdf: cannot write: Is a directory\n" + input + ":3: wrote " + out +
                "/KA_2026_3.pdf, 1 page\n3 documents: 2 rendered (2 pages), 0 with errors not " +
                "rendered, 1 not written." + kRenderedNote,
            result.out);
  EXPECT_EQ("", result.err);
  EXPECT_EQ((std::vector<std::string>{"KA_2026_1.pdf", "KA_2026_2.pdf", "KA_2026_3.pdf"}),
            files_in(out));
  EXPECT_TRUE(std::filesystem::is_directory(out + "/KA_2026_2.pdf"));
  EXPECT_TRUE(read_file(out + "/KA_2026_3.pdf").starts_with("%PDF-"));
}

// A file the disk will not take (here a limit on the size of a file, as a
// full disk would refuse it) stops the run there: the files before it are
// in place and said written, the one that failed is named with why, no
// temporary is left, and the summary says where the run stopped.
TEST(EinvoicePdf, AFileTheDiskRefusesStopsTheRunAndKeepsWhatWasWritten) {
  const Folder folder;
  // The smaller and the larger of two documents' PDFs, and a limit between.
  const std::string small = one_line("sez.json") + "\n";
  const std::string large = read_file(kFixtures + "registered/portal_answer.json");
  const std::string sizes = folder.path("sizes");
  ASSERT_EQ(0, run_einvoice({"pdf", "--today", "2026-12-15", "--out-dir", sizes,
                             folder.file("small.json", small), folder.file("large.json", large)})
                   .exit_status);
  std::vector<std::uintmax_t> bytes;
  for (const std::string& name : files_in(sizes)) {
    bytes.push_back(std::filesystem::file_size(sizes + "/" + name));
  }
  ASSERT_EQ(2u, bytes.size());
  const std::uintmax_t small_bytes = std::min(bytes[0], bytes[1]);
  const std::uintmax_t large_bytes = std::max(bytes[0], bytes[1]);
  ASSERT_LT(small_bytes + 64, large_bytes);

  const std::string input = folder.file(
      "in.jsonl", small + [&] {
        std::string line;
        for (char c : large) {
          if (c != '\n') line += c;
        }
        return line;
      }() + "\n" + numbered_documents(1, 1));
  const std::string out = folder.path("out");
  const ProcessResult result = run_process(
      {"/usr/bin/prlimit", "--fsize=" + std::to_string((small_bytes + large_bytes) / 2), "--",
       KESTRELLE_EINVOICE_BINARY, "pdf", "--today", "2026-12-15", "--out-dir", out, input});
  EXPECT_EQ(74, result.exit_status) << result.out << result.err;
  const std::string small_file = out + "/KA_2026_103.pdf";
  const std::string refused =
      small_bytes == bytes[0] ? files_in(sizes).back() : files_in(sizes).front();
  // The larger document's own warnings come between.
  EXPECT_TRUE(result.out.starts_with(input + ":1: wrote " + small_file + ", 1 page\n"))
      << result.out;
  EXPECT_NE(std::string::npos, result.out.find("\n" + input + ":2: " + out + "/" + refused +
                                               ": cannot write: File too large\n"))
      << result.out;
  EXPECT_TRUE(result.out.ends_with(
      "\n2 documents: 1 rendered (1 page), 0 with errors not "
      "rendered, 1 not written. Stopped at " +
      input + ":2, as " + out + "/" + refused + " could not be written." + kRenderedNote))
      << result.out;
  EXPECT_EQ((std::vector<std::string>{"KA_2026_103.pdf"}), files_in(out));
  EXPECT_EQ(read_file(sizes + "/KA_2026_103.pdf"), read_file(small_file));
}

// -o naming a pipe (or a device) writes the output straight to it: the pipe
// is still a pipe afterwards, and its reader has the whole output.
TEST(EinvoiceProgram, DashOToAPipeWritesStraightToIt) {
  struct Case {
    std::string command, starts;
  };
  const Case cases[] = {
      {"pdf", "%PDF-"},
      {"prepare", "{\"Version\":\"1.1\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    const Folder folder;
    const std::string pipe = folder.path("pipe");
    ASSERT_EQ(0, ::mkfifo(pipe.c_str(), 0600));
    std::string received;
    std::thread reader([&] { received = read_file(pipe); });
    const ProcessResult result =
        run_einvoice({c.command, "--today", "2026-12-15", "-o", pipe, kFixtures + "sez.json"});
    reader.join();
    EXPECT_EQ(0, result.exit_status) << result.out << result.err;
    EXPECT_TRUE(received.starts_with(c.starts)) << received.substr(0, 40);
    struct stat info;
    ASSERT_EQ(0, ::stat(pipe.c_str(), &info));
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_EQ((std::vector<std::string>{"pipe"}), files_in(folder.path("")));
    if (c.command == "pdf") {
      EXPECT_NE(std::string::npos, result.out.find(": wrote " + pipe + ", 1 page\n")) << result.out;
      EXPECT_EQ(
          0,
          run_process({"/usr/bin/qpdf", "--check", folder.file("copy.pdf", received)}).exit_status);
    }
  }
}

// A stop signal in the middle of a batch, while a group of files is written
// and not yet named, removes every temporary file: the files already named
// stay, and the program still ends by that signal. The input is a pipe that
// holds 300 documents and then nothing more, so the run is caught between
// the first group of 256 and the next.
TEST(EinvoicePdf, StoppedBySignalLeavesNoTemporary) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    const Folder folder;
    const std::string pipe = folder.path("in.jsonl");
    ASSERT_EQ(0, ::mkfifo(pipe.c_str(), 0600));
    // Held open for reading and writing, the pipe never ends, and large
    // enough to take every document at once, it needs no writer thread.
    const int feed = ::open(pipe.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(feed, 0);
    const std::string documents = numbered_documents(1, 300);
    ASSERT_GE(::fcntl(feed, F_SETPIPE_SZ, 1 << 20), static_cast<int>(documents.size()));
    ASSERT_EQ(static_cast<ssize_t>(documents.size()),
              ::write(feed, documents.data(), documents.size()));
    const std::string out = folder.path("out");
    // The signal waits for the first 256 files to be named and the second
    // group, the 44 documents after them, to be written and waiting for
    // their names.
    ProcessOptions options;
    options.signal = signal;
    options.signal_when = [&](int) {
      return std::filesystem::exists(out) && files_in(out).size() == 300 &&
             temporaries_in(out).size() == 44;
    };
    const ProcessResult result =
        run_einvoice({"pdf", "--today", "2026-12-15", "--out-dir", out, pipe}, options);
    ::close(feed);
    EXPECT_EQ(signal, result.signal);
    EXPECT_EQ(std::vector<std::string>{}, temporaries_in(out));
    EXPECT_EQ(256u, files_in(out).size());
  }
}

// Run out of memory in the middle of a batch, with files written and not
// yet named, pdf ends with its one line and status 71 and leaves no
// temporary file. As for prepare, the limit on the address space climbs
// from where the program cannot start to where it reads the last, long
// document whole; the runs that run out last do so with the ten documents
// before it written.
TEST(EinvoicePdf, OutOfMemoryLeavesNoTemporary) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's shadow memory does not fit under a limit on address space";
#else
  const Folder folder;
  const std::string input =
      folder.file("in.jsonl", numbered_documents(1, 10) + "{\"Version\":\"1.1\",\"Note\":\"" +
                                  std::string(10u << 20, 'a') + "\"}\n");
  const std::string out = folder.path("out");
  climb_memory_limit({"pdf", "--today", "2026-12-15", "--out-dir", out, input}, [&] {
    if (std::filesystem::exists(out)) {
      EXPECT_EQ(std::vector<std::string>{}, temporaries_in(out));
    }
  });
  EXPECT_EQ(10u, files_in(out).size());
#endif
}

}  // namespace

}  // namespace test_support
