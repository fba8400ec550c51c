#include "printing/document_opener.h"

#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace {

class DocumentOpenerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    record_ = env.root() + "/argv.txt";
    opener_ = env.root() + "/fake-open";
    // Records its argument count and each argument on its own line; waits
    // while the file "hold" exists.
    vdl_test::write_file(opener_, "#!/bin/sh\nwhile [ -e \"" + env.root() +
                                      "/hold\" ]; do sleep 0.02; done\n"
                                      "{ echo \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > \"" +
                                      record_ + "\"\n");
    g_chmod(opener_.c_str(), 0755);
    vdl::document_opener_set_program(opener_.c_str());
  }
  void TearDown() override {
    // Goes first: a script still looping on "hold" would otherwise outlast the whole five-second
    // wait below.
    g_unlink((env.root() + "/hold").c_str());
    wait_reaped(5000);
    vdl::document_opener_set_program(nullptr);
  }
  // Runs the main context until every started child has been reaped.
  bool wait_reaped(int ms) {
    // GLib's monotonic clock counts microseconds, so 5000 ms becomes 5,000,000.
    gint64 end = g_get_monotonic_time() + ms * 1000;
    while (vdl::document_opener_running() > 0 && g_get_monotonic_time() < end) {
      // FALSE makes the iteration return when nothing is pending, so the deadline is checked again
      // about every 2 ms.
      g_main_context_iteration(nullptr, FALSE);
      g_usleep(2000);
    }
    return vdl::document_opener_running() == 0;
  }

  vdl_test::TempWorkdir env;
  std::string record_, opener_;
};

// The whole path, made absolute, is the only argument.
TEST_F(DocumentOpenerTest, ThePathIsTheOnlyArgumentAndNoShellReadsIt) {
  std::string path = "../png/a b;$(touch pwned)`id`.pdf";
  ASSERT_TRUE(vdl::document_open(path));
  ASSERT_TRUE(wait_reaped(5000));
  EXPECT_EQ(vdl_test::read_file(record_), "1\n" + env.root() + "/png/a b;$(touch pwned)`id`.pdf\n");
  EXPECT_FALSE(env.exists("pwned"));
}

TEST_F(DocumentOpenerTest, ReturnsAtOnceAndReapsTheChildWhenItEnds) {
  vdl_test::write_file(env.root() + "/hold", "");
  gint64 t0 = g_get_monotonic_time();
  ASSERT_TRUE(vdl::document_open("../png/x.pdf"));
  EXPECT_LT(g_get_monotonic_time() - t0, 2 * G_USEC_PER_SEC);
  // The opener is still waiting: nothing recorded, one child running.
  g_usleep(100 * 1000);
  for (int i = 0; i < 20; ++i) g_main_context_iteration(nullptr, FALSE);
  EXPECT_EQ(vdl::document_opener_running(), 1);
  EXPECT_EQ(vdl_test::read_file(record_), "");
  g_unlink((env.root() + "/hold").c_str());
  ASSERT_TRUE(wait_reaped(5000));
  EXPECT_EQ(vdl_test::read_file(record_), "1\n" + env.root() + "/png/x.pdf\n");
}

TEST_F(DocumentOpenerTest, AnOpenerThatCannotStartIsReportedToTheCaller) {
  vdl::document_opener_set_program("/nonexistent/verdalis-opener");
  std::string reason;
  EXPECT_FALSE(vdl::document_open("../png/x.pdf", &reason));
  EXPECT_FALSE(reason.empty());
  EXPECT_EQ(vdl::document_opener_running(), 0);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(vdl::document_open_or_report("../png/x.pdf"));
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.rfind("fork: ", 0), 0u) << err;
  // "fork: " takes six characters, so at least two more must follow, which a lone newline would
  // not satisfy.
  EXPECT_GT(err.size(), 7u);
}

TEST(PercorsoAssoluto, DotsAreTakenOutAgainstTheWorkingDirectory) {
  vdl_test::TempWorkdir env;
  const struct {
    const char* in;
    std::string out;
  } casi[] = {
      {"../png/x.pdf", env.root() + "/png/x.pdf"},
      {"png/pdf/./M.pdf", env.work() + "/png/pdf/M.pdf"},
      {"/a/b/../c.pdf", "/a/c.pdf"},
      {"../png", env.root() + "/png"},
  };
  for (const auto& c : casi) EXPECT_EQ(vdl::percorso_assoluto(c.in), c.out) << c.in;
}

// Without a window the failure of an opener that ran goes to standard error
// with the whole path.
TEST_F(DocumentOpenerTest, AFailingOpenerIsReportedWithTheWholePath) {
  vdl_test::write_file(opener_, "#!/bin/sh\nexit 3\n");
  testing::internal::CaptureStderr();
  ASSERT_TRUE(vdl::document_open("../png/x.pdf"));
  ASSERT_TRUE(wait_reaped(5000));
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find(env.root() + "/png/x.pdf"), std::string::npos) << err;
  EXPECT_NE(err.find("codice 3"), std::string::npos) << err;
}

TEST(MotivoUscitaOpener, ByStatus) {
  EXPECT_EQ(vdl::motivo_uscita_opener("/usr/bin/xdg-open", 0), "");
  EXPECT_EQ(vdl::motivo_uscita_opener("/usr/bin/xdg-open", 3 << 8),
            "il programma di apertura xdg-open è terminato con il codice 3 (nessun programma trovato per aprire "
            "questo tipo di documento)");
  EXPECT_EQ(vdl::motivo_uscita_opener("open", 3 << 8), "il programma di apertura open è terminato con il codice 3");
  EXPECT_EQ(vdl::motivo_uscita_opener("xdg-open", 9),
            "il programma di apertura xdg-open è stato interrotto dal segnale 9");
}

}  // namespace
