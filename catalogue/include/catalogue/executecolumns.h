#pragma once
// The columns of the program table [Execute], in table order: the one list from
// which the schema, the members and bindings of the record sets over [Execute],
// the fields of CExecItem and every copy between them are generated. A column
// added here reaches all of them.
//
// X(member, column, kind, default, item, install, merge, key)
//   member   the name after m_ in every class that carries the column
//   column   the column's name in the database
//   kind     Auto (the row id, assigned by the database and never written), Long,
//            Bool (Yes/No, read as 0 or 1) or Text (at most 255 characters)
//   default  the column's default in the schema, as an SQL literal
//   item     Y: a field of CExecItem, copied to and from a row
//   install  Y: bound by CInstallSet
//   merge    Y: copied from an update-file row into the catalogue by the merge
//   key      Y: the table keeps [<column>Key], the case-folded text, which every
//            comparison and ordering on the column uses (see CDaoRecordset)
#include <QString>

#include "platform/win32.h"

#define VL_EXECUTE_COLUMNS(X)                                       \
  X(Unique, "Unique", Auto, "", N, N, N, N)                         \
  X(Category, "Category", Long, "0", Y, Y, N, N)                    \
  X(Publisher, "Publisher", Text, "''", Y, Y, Y, Y)                 \
  X(Title, "Title", Text, "''", Y, Y, Y, Y)                         \
  X(Bitmap, "Bitmap", Text, "''", Y, Y, Y, N)                       \
  X(Exec_Path, "Exec Path", Text, "''", Y, Y, Y, N)                 \
  X(CD_Title, "CD Title", Text, "''", Y, Y, Y, N)                   \
  X(Installed, "Installed", Bool, "0", Y, Y, N, N)                  \
  X(Command_Line, "Command Line", Text, "''", Y, Y, Y, N)           \
  X(User_Order, "User Order", Long, "0", N, N, N, N)                \
  X(DOS_Config, "DOS Config", Text, "''", Y, Y, Y, N)               \
  X(DOS_Exec, "DOS Exec", Text, "''", Y, Y, Y, N)                   \
  X(CD_Check_Path, "CD Check Path", Text, "''", Y, Y, Y, N)         \
  X(CD_Autodetect, "CD Autodetect", Bool, "0", Y, Y, Y, N)          \
  X(Default_Start, "Default Start", Bool, "0", Y, Y, Y, N)          \
  X(Working_Directory, "Working Directory", Text, "''", N, N, Y, N) \
  X(DOS_Game, "DOS Game", Bool, "0", Y, Y, Y, N)                    \
  X(Install_Location, "Install Location", Text, "''", N, Y, Y, N)   \
  X(Install_Program, "Install Program", Text, "''", Y, Y, Y, N)     \
  X(Install_Readme, "Install Readme", Text, "''", Y, Y, Y, N)       \
  X(Install_Media, "Install Media", Long, "0", Y, Y, Y, N)

// Helpers for the generators: VL_EXEC_IF_##flag(code) keeps code for Y only.
#define VL_EXEC_IF_Y(...) __VA_ARGS__
#define VL_EXEC_IF_N(...)
#define VL_EXEC_TYPE_Auto LONG
#define VL_EXEC_TYPE_Long LONG
#define VL_EXEC_TYPE_Bool BOOL
#define VL_EXEC_TYPE_Text QString

// Member declarations: every column, the item's fields, the install set's columns.
#define VL_EXEC_MEMBER(member, column, kind, dflt, item, install, merge, key) \
  VL_EXEC_TYPE_##kind m_##member{};
#define VL_EXEC_ITEM_MEMBER(member, column, kind, dflt, item, install, merge, key) \
  VL_EXEC_IF_##item(VL_EXEC_TYPE_##kind m_##member{};)
#define VL_EXEC_INSTALL_MEMBER(member, column, kind, dflt, item, install, merge, key) \
  VL_EXEC_IF_##install(VL_EXEC_TYPE_##kind m_##member{};)

// Bindings inside a CDaoRecordset constructor (BindAuto/BindLong/BindBool/BindText).
#define VL_EXEC_BIND(member, column, kind, dflt, item, install, merge, key) \
  Bind##kind(column, &m_##member);
#define VL_EXEC_INSTALL_BIND(member, column, kind, dflt, item, install, merge, key) \
  VL_EXEC_IF_##install(Bind##kind(column, &m_##member);)

// Copies of the item's fields between `from` and `to` (either side a record set or
// a CExecItem); Yes/No values go over as 0 or 1.
#define VL_EXEC_NORM_Auto(v) (v)
#define VL_EXEC_NORM_Long(v) (v)
#define VL_EXEC_NORM_Bool(v) ((v) != 0)
#define VL_EXEC_NORM_Text(v) (v)
#define VL_EXEC_COPY_ITEM(member, column, kind, dflt, item, install, merge, key) \
  VL_EXEC_IF_##item(to.m_##member = VL_EXEC_NORM_##kind(from.m_##member);)
// The merged columns, from an update row into the catalogue row.
#define VL_EXEC_COPY_MERGE(member, column, kind, dflt, item, install, merge, key) \
  VL_EXEC_IF_##merge(to.m_##member = VL_EXEC_NORM_##kind(from.m_##member);)

namespace catalogue {

enum class ExecuteKind { Auto, Long, Bool, Text };

// One column of [Execute], for code that walks the columns at run time (the schema).
struct ExecuteColumn {
  const char* column;
  ExecuteKind kind;
  const char* sqlDefault;
  bool folded;  // the table keeps [<column>Key]
};

#define VL_EXEC_TABLE_ROW(member, column, kind, dflt, item, install, merge, key) \
  ExecuteColumn{column, ExecuteKind::kind, dflt, VL_EXEC_IF_##key(true) VL_EXEC_IF_N##key(false)},
#define VL_EXEC_IF_NY(...)
#define VL_EXEC_IF_NN(...) __VA_ARGS__
inline constexpr ExecuteColumn kExecuteColumns[] = {VL_EXECUTE_COLUMNS(VL_EXEC_TABLE_ROW)};
#undef VL_EXEC_TABLE_ROW

// The name of the folded key column kept for a text column: "Title" -> "TitleKey".
inline QString FoldedKeyColumn(const char* column) {
  return QLatin1String(column) + QLatin1String("Key");
}

}  // namespace catalogue
