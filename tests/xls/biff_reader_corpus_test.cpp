// Every third-party sample workbook loads and its value cells, sheet
// visibility, merged areas and hidden rows and columns match what xlrd saw.

#include "biff_workbook_builder.h"
#include "peer_oracle.h"

#include "platform/exceptions.h"
#include "platform/unicode_text.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iostream>

namespace tabulora {
namespace {

using namespace testing;

TEST(BiffReaderCorpus, EveryWorkbookLoadsAndMatchesTheOracle) {
  const auto corpus = CorpusDirectory();
  // Both the sample workbooks and a Python with xlrd are required; without either the test is
  // skipped rather than failed.
  if (!corpus) GTEST_SKIP() << "sample workbooks not present";
  if (!PythonPeerAvailable()) GTEST_SKIP() << "/usr/bin/python3 with xlrd not available";

  // Compared counts the loaded files xlrd could also read; Matching counts those among them that
  // showed no mismatch.
  struct TTally {
    int Files = 0, Loaded = 0, Refused = 0, Matching = 0, Compared = 0;
  };
  std::map<std::string, TTally> byCategory;
  // Per value type, summed over all files: first is how many matched the oracle, second how many
  // were compared.
  std::map<std::string, std::pair<int, int>> byType;
  for (const auto& entry : CorpusCatalogue(*corpus)) {
    SCOPED_TRACE(entry.File.string());
    TTally& tally = byCategory[entry.Category];
    ++tally.Files;
    TReadResult r;
    try {
      ReadXlsFile(entry.File, r);
      ++tally.Loaded;
    } catch (const ESpreadSheetError&) {
      ++tally.Refused;
      // Only the "biff8" category must never be refused; a refusal in any other category is just
      // counted.
      EXPECT_NE(entry.Category, "biff8") << "a sound workbook was refused";
      continue;
    }
    // These categories must be refused, so loading one is a failure, though its cells are still
    // compared below.
    if (entry.Category == "encrypted" || entry.Category == "biff5" || entry.Category == "not_cfb")
      ADD_FAILURE() << "a workbook the reader cannot understand was read";
    const auto oracle = LoadOracle(entry.Oracle);
    if (!oracle) continue;  // xlrd could not read it either
    ++tally.Compared;
    const TComparison comparison = CompareWithOracle(*oracle, r.Book);
    for (const auto& [type, counts] : comparison.ByType) {
      byType[type].first += counts.first;
      byType[type].second += counts.second;
    }
    if (comparison.AllMatched()) ++tally.Matching;
    // Only the first five mismatches of each file become failures; the rest appear only in the
    // totals.
    for (std::size_t i = 0; i < std::min<std::size_t>(comparison.Mismatches.size(), 5); ++i)
      ADD_FAILURE() << comparison.Mismatches[i];
  }
  for (const auto& [category, t] : byCategory)
    std::cout << "[corpus] " << category << ": files " << t.Files << ", loaded " << t.Loaded
              << ", refused " << t.Refused
              << ", files matching the oracle " << t.Matching << "/" << t.Compared << "\n";
  for (const auto& [type, counts] : byType)
    std::cout << "[corpus] " << type << " matching " << counts.first << "/" << counts.second
              << "\n";
  // Fails when no "biff8" workbook loaded, so a corpus without usable samples cannot pass.
  EXPECT_GT(byCategory["biff8"].Loaded, 0);
}

}  // namespace
}  // namespace tabulora
