// The book's modified flag and its change event.

#include "model/book.h"
#include "model/cell_object.h"

#include <gtest/gtest.h>

#include <sstream>

namespace tabulora {
namespace {

TEST(BookModifiedTest, TheEventFollowsEveryChangeOfTheFlag) {
  TcxSpreadSheetBook book;
  std::vector<bool> seen;
  book.OnModifiedChanged = [&](TcxCustomSpreadSheetBook& changed) {
    seen.push_back(changed.DocumentModified());
  };
  book.GetCellObject(0, 0)->SetText(u"1");
  book.GetCellObject(1, 0)->SetText(u"2");  // already modified: no second event
  EXPECT_EQ(seen, std::vector<bool>({true}));

  std::stringstream file;
  // Saving clears the flag, which raises the event a second time, with false.
  book.SaveToStream(file);
  EXPECT_EQ(seen, std::vector<bool>({true, false}));
  EXPECT_FALSE(book.DocumentModified());

  // A caption change also counts as a modification, so the flag and the event return to true.
  book.ActiveSheet().SetCaption(u"Renamed");
  EXPECT_EQ(seen, std::vector<bool>({true, false, true}));

  // A second book checks that loading leaves a fresh book unmodified.
  TcxSpreadSheetBook loaded;
  std::vector<bool> loadedSeen;
  loaded.OnModifiedChanged = [&](TcxCustomSpreadSheetBook& changed) {
    loadedSeen.push_back(changed.DocumentModified());
  };
  file.seekg(0);
  loaded.LoadFromStream(file);
  EXPECT_FALSE(loaded.DocumentModified());
  // Loading may raise the event more than once; only the last value, false, has to match the flag.
  ASSERT_FALSE(loadedSeen.empty());
  EXPECT_FALSE(loadedSeen.back());
}

} // namespace
} // namespace tabulora
