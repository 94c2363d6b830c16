#include "mcp/roots.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "temporary_folder.h"

namespace mcp {

using test_support::file_bytes;
using test_support::TemporaryFolder;

namespace {

namespace fs = std::filesystem;

// save_document takes bytes; this lets each case write its content as text.
std::vector<std::uint8_t> bytes_of(std::string_view text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

TEST(Roots, AFileUriNamesAFolderOnThisMachine) {
  struct Case {
    std::string_view folder;  // empty: refused
    std::string_view uri;
    // Accepted URIs leave `why` as it was, so their expected reason is empty.
    std::string_view why = "";
  };
  // "%20" reads as a space and "?view=list#top" is cut off; "FILE:" is refused because the scheme
  // is matched case by case; "%2" lacks its second digit, and "%00" would put a NUL into a path.
  const Case cases[] = {
      {"/home/asha/invoices", "file:///home/asha/invoices"},
      {"/home/asha/invoices/", "file:///home/asha/invoices/"},
      {"/srv/GST Returns/2026", "file://localhost/srv/GST%20Returns/2026"},
      {"/srv/bills", "file:///srv/bills?view=list#top"},
      {"/रसीद", "file:///%E0%A4%B0%E0%A4%B8%E0%A5%80%E0%A4%A6"},
      {"", "https://example.in/invoices", "it is not a file:// URI"},
      {"", "FILE:///tmp", "it is not a file:// URI"},
      {"", "file://fileserver/share", "it names no folder on this machine"},
      {"", "file://", "it names no folder on this machine"},
      {"", "file:///tmp/a%2", "its path has a broken %-escape"},
      {"", "file:///tmp/a%zz", "its path has a broken %-escape"},
      {"", "file:///tmp/a%00b", "its path has a broken %-escape"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.uri);
    // A fresh string for each case, so a reason from an earlier case cannot carry over.
    std::string why;
    EXPECT_EQ(c.folder, root_folder(c.uri, why));
    EXPECT_EQ(c.why, why);
  }
}

TEST(Roots, ADocumentIsSavedWholeUnderItsOwnName) {
  const TemporaryFolder folder;
  const SavedFile saved =
      save_document(folder.path().string(), "KA_2026_101.pdf", bytes_of("%PDF-1.7 whole"));
  EXPECT_EQ("", saved.error);
  EXPECT_EQ((folder.path() / "KA_2026_101.pdf").string(), saved.path);
  EXPECT_EQ("%PDF-1.7 whole", file_bytes(saved.path));
  // Nothing else is left in the folder: no temporary file.
  EXPECT_EQ(std::vector<std::string>{"KA_2026_101.pdf"}, folder.names());
  // The mode a new file gets under the umask, as any program's new file.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  struct stat st;
  ASSERT_EQ(0, ::stat(saved.path.c_str(), &st));
  // With a umask of 022, for example, the file's mode is 0666 & ~022 = 0644.
  EXPECT_EQ(0666 & ~mask, st.st_mode & 0777);
}

// What is there already is never written over, be it a file, a folder, or
// a link that might lead outside the root, dangling or not.
TEST(Roots, NothingThereIsWrittenOver) {
  const TemporaryFolder folder;
  const TemporaryFolder outside;
  const fs::path target = outside.path() / "elsewhere.pdf";
  {
    std::ofstream(folder.path() / "file.pdf") << "kept";
    fs::create_directory(folder.path() / "folder.pdf");
    std::ofstream(target) << "outside";
    // A link to a real file outside the root: saving through it would write over "elsewhere.pdf".
    fs::create_symlink(target, folder.path() / "link.pdf");
    // A dangling link: saving through it would create a file outside the root.
    fs::create_symlink(outside.path() / "missing.pdf", folder.path() / "dangling.pdf");
  }
  for (const char* name : {"file.pdf", "folder.pdf", "link.pdf", "dangling.pdf"}) {
    SCOPED_TRACE(name);
    // Each name is refused at the check that does not follow links, so even a dangling link counts
    // as something there.
    const SavedFile saved = save_document(folder.path().string(), name, bytes_of("new"));
    EXPECT_EQ(saved.path + " already exists, and is never written over", saved.error);
  }
  EXPECT_EQ("kept", file_bytes(folder.path() / "file.pdf"));
  // Neither the file in the folder nor the link's target outside was touched, and the dangling
  // link's target was never created.
  EXPECT_EQ("outside", file_bytes(target));
  EXPECT_FALSE(fs::exists(outside.path() / "missing.pdf"));
  // The four entries made above, and nothing else: no temporary file is left behind.
  EXPECT_EQ(4u, folder.names().size());
}

TEST(Roots, ANameIsAPlainFileNameOrNothingIsWritten) {
  const TemporaryFolder folder;
  // The last name is given its length, 8, since a string_view from a literal would stop at the
  // NUL.
  for (const std::string_view name :
       {std::string_view(""), std::string_view("."), std::string_view(".."),
        std::string_view("../up.pdf"), std::string_view("sub/in.pdf"),
        std::string_view("nul\0.pdf", 8)}) {
    SCOPED_TRACE(std::string(name));
    const SavedFile saved = save_document(folder.path().string(), name, bytes_of("x"));
    // The name is appended with its length so that the NUL byte stays in the expected text.
    std::string expected = "\"";
    expected.append(name);
    expected += "\" is not a plain file name";
    EXPECT_EQ(expected, saved.error);
  }
  // Every name is refused before any file is made in the folder.
  EXPECT_TRUE(folder.names().empty());
}

TEST(Roots, AFolderThatCannotBeOpenedIsNamed) {
  const TemporaryFolder folder;
  const std::string missing = (folder.path() / "gone").string();
  const SavedFile saved = save_document(missing, "A.pdf", bytes_of("x"));
  // The folder is named as given, then the system's text for the error the open failed with.
  EXPECT_EQ("cannot open the folder " + missing + ": No such file or directory", saved.error);
}

}  // namespace

}  // namespace mcp
