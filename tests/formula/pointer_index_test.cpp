#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <unordered_map>
#include <vector>

#include "formula/pointer_index.h"

namespace tabulora::testing {
namespace {

// Random insertions and removals against a standard map: enough keys to wrap
// probe runs around the end of the table, grow it several times and move
// entries back over removed ones.
TEST(PointerIndex, AgreesWithAStandardMapThroughInsertsAndErases) {
  std::vector<int> objects(5000);
  TcxPointerIndex<int, std::size_t> index;
  std::unordered_map<const int*, std::size_t> model;
  std::mt19937 random(12345);
  for (int step = 0; step < 60000; ++step) {
    std::size_t at = random() % objects.size();
    const int* key = &objects[at];
    if (random() % 3 != 0) {
      if (model.count(key) == 0) {
        index.Insert(key, at);
        model[key] = at;
      }
    } else {
      EXPECT_EQ(index.Erase(key), model.erase(key) == 1);
    }
    if (step % 1000 == 0) {
      ASSERT_EQ(index.Size(), model.size());
      for (std::size_t i = 0; i < objects.size(); ++i) {
        const std::size_t* found = index.Find(&objects[i]);
        auto expected = model.find(&objects[i]);
        ASSERT_EQ(found != nullptr, expected != model.end()) << "step " << step << " key " << i;
        if (found) {
          EXPECT_EQ(*found, expected->second);
        }
      }
    }
  }
  EXPECT_FALSE(index.Contains(nullptr));
  index.Clear();
  EXPECT_EQ(index.Size(), 0u);
  EXPECT_FALSE(index.Contains(&objects[0]));
  index.Insert(&objects[0], 7);
  EXPECT_TRUE(index.Contains(&objects[0]));
}

} // namespace
} // namespace tabulora::testing
