/*
 * Runs MoCatalogue::Load on real files: the compiled catalogues that the build names through
 * macros, copies of them, and files it must refuse. The fixture gives each test a scratch
 * directory and deletes it afterwards, so the tests share no files.
 */
#include "host/mo_catalogue.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace tesmora {
namespace {

// A scratch directory of its own for each test.
class MoCatalogueFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The random suffix keeps test processes that run at the same time apart, since TearDown
    // deletes the whole directory.
    dir_ = std::filesystem::path(::testing::TempDir()) /
           ("tesmora-mo-" + std::to_string(std::random_device()()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string Path(const char* name) const { return (dir_ / name).string(); }

  std::filesystem::path dir_;
};

TEST_F(MoCatalogueFileTest, LoadsTheCompiledCatalogue) {
  MoCatalogue catalogue;
  ASSERT_TRUE(catalogue.Load(TESMORA_TEST_MO));
  EXPECT_GT(catalogue.size(), 100u);
  EXPECT_STREQ(catalogue.Find("計算"), "Compute");
  // The same through a copy, and in the other byte order.
  std::filesystem::copy_file(TESMORA_TEST_MO_BIG_ENDIAN, Path("big.mo"));
  MoCatalogue big;
  ASSERT_TRUE(big.Load(Path("big.mo").c_str()));
  EXPECT_EQ(big.size(), catalogue.size());
  EXPECT_STREQ(big.Find("計算"), "Compute");
}

TEST_F(MoCatalogueFileTest, WhatCannotBeReadLeavesNoTranslation) {
  std::filesystem::create_directories(Path("directory.mo"));
  std::ofstream(Path("empty.mo")).close();
  std::ofstream(Path("text.mo")) << "msgid \"計算\"\nmsgstr \"Compute\"\n";
  // Larger than any catalogue is read: refused without reading it all.
  std::filesystem::copy_file(TESMORA_TEST_MO, Path("large.mo"),
                             std::filesystem::copy_options::overwrite_existing);
  // The growth is zero bytes after an intact catalogue, which Parse alone would accept, so this
  // case rests on Load's own size limit.
  std::filesystem::resize_file(Path("large.mo"), kMaxCatalogueBytes + 1);
  for (const char* name : {"missing.mo", "directory.mo", "empty.mo", "text.mo", "large.mo"}) {
    MoCatalogue catalogue;
    // Loaded first, so the checks below show that a failed Load drops the translations already
    // held.
    ASSERT_TRUE(catalogue.Load(TESMORA_TEST_MO));
    EXPECT_FALSE(catalogue.Load(Path(name).c_str())) << name;
    EXPECT_EQ(catalogue.size(), 0u) << name;
    EXPECT_EQ(catalogue.Find("計算"), nullptr) << name;
  }
}

}  // namespace
}  // namespace tesmora
