#pragma once
// The catalogue always has four categories, numbered 0 to kCategoryCount - 1: the
// rows of [Contents] and the values of [Execute].[Category].

inline constexpr int kCategoryCount = 4;
