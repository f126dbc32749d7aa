// The resource header and the document's header in one file: they must not clash.
#include <gtest/gtest.h>

#include "catalogue/vlplaydoc.h"
#include "res/resource.h"


TEST(ResourceIds, HintsAndMessagesDoNotOverlap) {
  // A view tells a view-type hint from a document hint by its value alone.
  for (long viewType : {HINT_VIEW_CONTENTS, HINT_VIEW_EXEC, HINT_VIEW_ALL})
    for (long doc : {HINT_CATEGORY_NAMES, HINT_PROGRAMS_CHANGED, HINT_CATALOGUE_CHANGED})
      EXPECT_NE(viewType, doc);
  // The all-titles view receives the tab strip's drop and every grid message.
  const UINT viewMessages[] = {WM_TAB_DROP, WM_GRID_DROP, WM_GRID_DELETE,
                               WM_GRID_RUN, WM_GRID_NEW,  WM_GRID_PROPERTIES};
  for (size_t i = 0; i < std::size(viewMessages); ++i)
    for (size_t j = i + 1; j < std::size(viewMessages); ++j)
      EXPECT_NE(viewMessages[i], viewMessages[j]) << i << " " << j;
}
