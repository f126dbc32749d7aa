#pragma once
// The record-set layer on SQLite. A record set binds a fixed list of columns of one
// table (or view) to member variables and works as a keyset-driven dynaset: which
// rows make up the result, and in which order, is fixed at open and requery (filter
// and sort applied then); the column values of the current row are read on every
// move, so changes made through other record sets or statements show, and rows
// deleted since are skipped.
//
// The keyset is fetched lazily: a requery reads the first page of row ids, moves
// further on read the pages they reach (each continuing from the last row id read),
// and the number of rows comes from a count. This is exact as long as the file is
// unchanged since the requery; every write made in this process (through any record
// set or statement on the same file) first completes the keysets still being read,
// so they keep the rows of their requery. A write by another process shows in the
// file's data version; a keyset that sees it completes itself from the file as it
// is then.
//
// Text comparison: a table may keep, for a text column [X], a column [XKey] holding
// FoldText of it (written by Update on every added or edited row, indexed). The
// conditions and orderings from TextEquals and TextOrder use it, so that text
// compares without regard to case for every letter while the file stays plain
// SQLite. Files without the key columns are upgraded when a record set of the
// catalogue opens them (PrepareDatabase).
//
// Conditions, orderings and statements use the bracketed column names of the
// catalogue; every text value goes in as a bound parameter. Failures throw
// CDaoException with SQLite's message.
#include <QHash>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <cstdint>
#include <memory>
#include <vector>

#include "catalogue/daoexception.h"
#include "platform/win32.h"

struct sqlite3;
struct sqlite3_stmt;

// One open database file: the connection and its prepared statements.
class CDaoDatabase {
 public:
  CDaoDatabase() = default;
  ~CDaoDatabase();
  CDaoDatabase(const CDaoDatabase&) = delete;
  CDaoDatabase& operator=(const CDaoDatabase&) = delete;

  // Settings of the database engine for the whole process; called before the
  // first database is opened or made.
  static void ConfigureEngine();
  // The folded form of a text that comparisons use: Unicode case folding of its
  // canonical composition. Also the SQL function vl_fold of every connection.
  static QString FoldText(const QString& text);
  // Opens an existing database file (never creates one); throws when the file is
  // missing, cannot be opened or is not a database.
  void Open(const QString& hostPath);
  void Close();
  BOOL IsOpen() const { return m_db != nullptr; }
  BOOL IsReadOnly() const;
  const QString& HostPath() const { return m_path; }
  // The file's canonical path: the connections of one file share it.
  const QString& FileKey() const { return m_fileKey; }

  // Runs one statement with its parameters; throws on any error. A statement that
  // writes first completes the lazy keysets of the file (see above).
  void Execute(const QString& sql, const QVariantList& params = {});
  // Transactions of the connection (nesting is the caller's business).
  void BeginTrans();
  void CommitTrans();
  void Rollback();
  BOOL InTransaction() const;

  // A prepared, reset statement with the parameters bound; cached by its text.
  // Throws when it does not prepare. Reset it (Release) when done.
  sqlite3_stmt* Prepare(const QString& sql, const QVariantList& params = {});
  static void Release(sqlite3_stmt* stmt);
  // Steps a statement: true for a row, false when done; throws on error.
  bool Step(sqlite3_stmt* stmt);
  [[noreturn]] void Throw(int code) const;
  sqlite3* Handle() const { return m_db; }

 private:
  void ClearCache();

  sqlite3* m_db = nullptr;
  QString m_path;
  QString m_fileKey;
  QHash<QString, sqlite3_stmt*> m_cache;
};

class CDaoRecordset {
 public:
  CDaoRecordset();
  virtual ~CDaoRecordset();
  CDaoRecordset(const CDaoRecordset&) = delete;
  CDaoRecordset& operator=(const CDaoRecordset&) = delete;

  // The DOS path of the class's database file and its default source (a table or
  // view name, bracketed).
  virtual QString GetDefaultDBName() const = 0;
  virtual QString GetDefaultSQL() const = 0;

  // Opens the result from the default source, or from a statement of the form
  // "SELECT * FROM [table] [WHERE condition]" whose text values are params.
  void Open(const QString& sql = QString(), const QVariantList& params = {});
  void Close();
  BOOL IsOpen() const { return m_open; }
  // Runs the source again with the current filter and sort; the first row becomes
  // current.
  void Requery();

  void MoveFirst();
  void MoveNext();
  // n rows forward from the current row (n >= 0); past the last row gives EOF.
  void Move(long n);
  BOOL IsBOF() const;
  BOOL IsEOF() const;
  // Moves to the end and returns how many rows were passed from the current one
  // (counted, without reading the rows).
  long MoveToEnd();
  // Makes current the first row of the result that meets the condition.
  BOOL FindFirst(const QString& condition, const QVariantList& params = {});
  // 0-based position of the current row, -1 when there is none.
  long GetAbsolutePosition() const;
  // Makes the row at that 0-based position current (EOF past the last row): the
  // same row as moving to the first and then position rows forward.
  void SetAbsolutePosition(long position);
  // Row ids read so far, and whether that is the whole result.
  long GetFetchedKeys() const { return static_cast<long>(m_keys.size()); }  // for tests
  bool IsKeysetComplete() const { return m_complete; }  // for tests

  void AddNew();
  void Edit();
  // AddNew sets the members to the column defaults; Edit reads the current row
  // afresh. Update writes every bound member of an added row, and the members that
  // differ from the row as Edit read it of an edited one, with their folded keys.
  void Update();
  void CancelUpdate();
  void Delete();
  BOOL CanUpdate() const;
  // Row id of the row last added or changed through this set (0 when none).
  std::int64_t GetLastModifiedBookmark() const { return m_lastModified; }
  std::int64_t GetBookmark() const;
  // Makes the row with that row id current (an added row is kept at the end).
  void SetBookmark(std::int64_t bookmark);

  // The database of the open result.
  CDaoDatabase& Database() { return m_database; }
  // The host path the DOS name resolves to.
  QString GetDatabaseHostPath() const;

  // A condition that [column] of the source equals the text, without regard to
  // case for every letter: on [columnKey] with the folded text when the table keeps
  // it, else on the column itself. Appends its parameter to params. Needs an open
  // set.
  QString TextEquals(const char* column, const QString& text, QVariantList& params) const;
  // The ordering by a text column, through its folded key where the table keeps it.
  QString TextOrder(const char* column) const;
  bool HasFoldedKey(const char* column) const;

  // Filter and sort take effect at the next open or requery.
  void SetFilter(const QString& condition, const QVariantList& params = {});
  QString m_strFilter;
  QVariantList m_filterParams;
  QString m_strSort;

 protected:
  enum class FieldType { Auto, Long, Text, Bool };
  // The row id column: read like a Long, never written.
  void BindAuto(const char* column, LONG* member);
  void BindLong(const char* column, LONG* member);
  void BindText(const char* column, QString* member);
  void BindBool(const char* column, BOOL* member);
  // Called on the open database before the source is read: brings the file up to
  // what the class needs (the catalogue adds missing key columns). Default none.
  virtual void PrepareDatabase(CDaoDatabase& db);

 private:
  friend class CDaoDatabase;
  struct Field {
    const char* column;
    FieldType type;
    void* member;
    bool folded = false;  // the table keeps [columnKey]
  };
  struct Value {
    LONG number = 0;
    QString text;
  };
  enum class Mode { None, Add, Edit };

  // Completes the lazy keysets of every record set open on that file.
  static void CompleteKeysets(const QString& fileKey);
  static bool HasLazyKeysets(const QString& fileKey);
  // Counts the writing statements run in this process; a row read at the current
  // count is as stored, as far as this process knows.
  static std::uint64_t s_writeGeneration;
  void FetchView();
  // Reads up to `rows` more row ids of the result (-1: all the rest).
  void FetchMore(long rows);
  // Makes sure the row ids up to that position are read, if the result has them.
  void FetchTo(long position);
  void CompleteKeyset();
  bool FileChangedElsewhere();
  long ResultSize();
  // The extra condition and parameters that continue the ordering after a row.
  bool SeekAfter(std::int64_t rowid, QString* condition, QVariantList* params);
  // Reads the row at m_pos into the members, skipping rows that no longer exist;
  // clears the members when the position is outside the result.
  void Load();
  void ClearMembers();
  void Snapshot(std::vector<Value>& into) const;
  void Restore(const std::vector<Value>& from);
  QString WhereClause(QVariantList* params, const QString& extra,
                      const QVariantList& extraParams) const;
  void RequireOpen() const;
  void RequireCurrent() const;

  CDaoDatabase m_database;
  std::vector<Field> m_fields;
  std::vector<Value> m_snapshot;
  std::vector<Value> m_beforeAdd;    // the current row's values while a row is added
  std::vector<std::int64_t> m_keys;  // row ids (tables) or row numbers (views) read so far
  bool m_complete = true;            // m_keys is the whole result
  long m_size = -1;                  // counted rows of the result, -1 until counted
  qint64 m_dataVersion = 0;          // the file's data version at the requery
  std::vector<std::vector<QVariant>> m_viewRows;  // values of a view's rows
  QString m_table;                                // bracketed source name
  QString m_sourceWhere;                          // condition of the opening statement
  QVariantList m_sourceParams;
  QString m_readSql;
  sqlite3_stmt* m_readStmt = nullptr;  // the row read, prepared once per open
  // The keyset query of the last requery: its condition, parameters and ordering,
  // and the terms of the ordering for continuing after a row (empty when the
  // ordering is not a plain list of columns: pages then continue by offset).
  QString m_keysWhere;
  QVariantList m_keysParams;
  QString m_keysOrder;
  QStringList m_seekTerms;
  std::vector<bool> m_seekDesc;
  QString m_insertSql;                // every bound member
  QHash<quint64, QString> m_editSql;  // UPDATE texts by the changed members
  std::vector<Value> m_defaults;      // the bound columns' defaults, for AddNew
  QStringList m_tableColumns;         // the source's columns, lower case
  bool m_open = false;
  bool m_isView = false;
  long m_pos = -1;
  Mode m_mode = Mode::None;
  std::int64_t m_lastModified = 0;
  std::uint64_t m_loadedGeneration = ~std::uint64_t(0);  // of the current row's read
};
