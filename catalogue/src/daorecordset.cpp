#include "catalogue/daorecordset.h"

#include <sqlite3.h>

#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <unordered_set>

#include "platform/drivemap.h"

namespace {

// Statements kept prepared per connection; conditions with formatted numbers
// (one per unique id) would otherwise grow the cache without bound.
constexpr std::size_t kMaxCachedStatements = 48;

void BindParams(CDaoDatabase& db, sqlite3_stmt* stmt, const QVariantList& params) {
  for (int i = 0; i < params.size(); ++i) {
    const QVariant& v = params.at(i);
    int rc;
    switch (v.typeId()) {
      case QMetaType::Int:
      case QMetaType::UInt:
      case QMetaType::LongLong:
      case QMetaType::ULongLong:
      case QMetaType::Bool:
        rc = sqlite3_bind_int64(stmt, i + 1, v.toLongLong());
        break;
      case QMetaType::Double:
        rc = sqlite3_bind_double(stmt, i + 1, v.toDouble());
        break;
      default:
        if (v.isNull() && v.typeId() != QMetaType::QString) {
          rc = sqlite3_bind_null(stmt, i + 1);
        } else if (v.typeId() == QMetaType::QString) {
          const QString& text = *static_cast<const QString*>(v.constData());
          const void* data = text.isNull() ? static_cast<const void*>(u"") : text.utf16();
          rc = sqlite3_bind_text16(stmt, i + 1, data,
                                   static_cast<int>(text.size() * sizeof(char16_t)),
                                   SQLITE_TRANSIENT);
        } else {
          const QByteArray utf8 = v.toString().toUtf8();
          rc = sqlite3_bind_text(stmt, i + 1, utf8.constData(), utf8.size(), SQLITE_TRANSIENT);
        }
        break;
    }
    if (rc != SQLITE_OK) db.Throw(rc);
  }
}

// vl_fold(text): the folded form comparisons use (CDaoDatabase::FoldText).
void FoldFunction(sqlite3_context* context, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
    sqlite3_result_null(context);
    return;
  }
  const auto* data = static_cast<const char16_t*>(sqlite3_value_text16(argv[0]));
  const int bytes = sqlite3_value_bytes16(argv[0]);
  const QString folded = CDaoDatabase::FoldText(
      QString::fromUtf16(data, static_cast<qsizetype>(bytes / sizeof(char16_t))));
  sqlite3_result_text16(context, folded.utf16(), static_cast<int>(folded.size() * sizeof(char16_t)),
                        SQLITE_TRANSIENT);
}

}  // namespace

// ---------------------------------------------------------------- CDaoDatabase

QString CDaoDatabase::FoldText(const QString& text) {
  return text.normalized(QString::NormalizationForm_C).toCaseFolded();
}

CDaoDatabase::~CDaoDatabase() { Close(); }

void CDaoDatabase::ConfigureEngine() {
  // The engine's memory statistics cost a global lock on every allocation and are
  // never read here (this only takes effect before the engine's first use).
  static const bool configured = [] {
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    return true;
  }();
  (void)configured;
}

void CDaoDatabase::Open(const QString& hostPath) {
  Close();
  ConfigureEngine();
  if (hostPath.isEmpty()) throw CDaoException(QStringLiteral("Invalid database path."));
  sqlite3* db = nullptr;
  // No SQLITE_OPEN_CREATE: a missing file is an error, never an empty database.
  const int rc = sqlite3_open_v2(hostPath.toUtf8().constData(), &db,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    const QString msg =
        db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    sqlite3_close(db);
    throw CDaoException(msg + QStringLiteral(" (") + hostPath + QLatin1Char(')'), rc);
  }
  m_db = db;
  m_path = hostPath;
  m_fileKey = QFileInfo(hostPath).canonicalFilePath();
  if (m_fileKey.isEmpty()) m_fileKey = hostPath;
  sqlite3_extended_result_codes(m_db, 1);
  sqlite3_busy_timeout(m_db, 5000);
  sqlite3_create_function_v2(m_db, "vl_fold", 1,
                             SQLITE_UTF16 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                             FoldFunction, nullptr, nullptr, nullptr);
  // Reading the schema tells a database from any other file.
  try {
    sqlite3_stmt* s = Prepare(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    Step(s);
    Release(s);
  } catch (...) {
    Close();
    throw;
  }
}

void CDaoDatabase::Close() {
  if (!m_db) return;
  ClearCache();
  if (!sqlite3_get_autocommit(m_db)) sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(m_db);
  m_db = nullptr;
  m_path.clear();
  m_fileKey.clear();
}

void CDaoDatabase::ClearCache() {
  for (sqlite3_stmt* stmt : std::as_const(m_cache)) sqlite3_finalize(stmt);
  m_cache.clear();
}

BOOL CDaoDatabase::IsReadOnly() const { return m_db && sqlite3_db_readonly(m_db, "main") == 1; }

void CDaoDatabase::Throw(int code) const {
  QString msg =
      m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(code));
  throw CDaoException(msg, code);
}

sqlite3_stmt* CDaoDatabase::Prepare(const QString& sql, const QVariantList& params) {
  if (!m_db) throw CDaoException(QStringLiteral("The database is not open."));
  sqlite3_stmt* stmt = m_cache.value(sql, nullptr);
  if (!stmt) {
    const QByteArray text = sql.toUtf8();
    const int rc =
        sqlite3_prepare_v2(m_db, text.constData(), static_cast<int>(text.size()), &stmt, nullptr);
    if (rc != SQLITE_OK) Throw(rc);
    if (!stmt) throw CDaoException(QStringLiteral("Empty statement."));
    // Statements are reset after every use, so none is running when the cache is
    // emptied.
    if (static_cast<std::size_t>(m_cache.size()) >= kMaxCachedStatements) ClearCache();
    m_cache.insert(sql, stmt);
  }
  sqlite3_reset(stmt);
  if (!params.isEmpty() || sqlite3_bind_parameter_count(stmt) > 0) {
    sqlite3_clear_bindings(stmt);
    try {
      BindParams(*this, stmt, params);
    } catch (...) {
      sqlite3_reset(stmt);
      throw;
    }
  }
  return stmt;
}

void CDaoDatabase::Release(sqlite3_stmt* stmt) {
  if (stmt) sqlite3_reset(stmt);
}

bool CDaoDatabase::Step(sqlite3_stmt* stmt) {
  const int rc = sqlite3_step(stmt);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  sqlite3_reset(stmt);
  Throw(rc);
}

void CDaoDatabase::Execute(const QString& sql, const QVariantList& params) {
  sqlite3_stmt* stmt = Prepare(sql, params);
  // A write changes what later pages of a lazy keyset would read: those keysets
  // are read to their end first. (A commit publishes writes to the other
  // connections of the file, so it counts as a write.)
  const bool writes = !sqlite3_stmt_readonly(stmt);
  if (writes) ++CDaoRecordset::s_writeGeneration;
  if ((writes || sql == QLatin1String("COMMIT")) && CDaoRecordset::HasLazyKeysets(m_fileKey)) {
    // Completing reads through the statement cache, which may drop this statement.
    Release(stmt);
    CDaoRecordset::CompleteKeysets(m_fileKey);
    stmt = Prepare(sql, params);
  }
  try {
    while (Step(stmt)) {
    }
  } catch (...) {
    Release(stmt);
    throw;
  }
  Release(stmt);
}

void CDaoDatabase::BeginTrans() { Execute(QStringLiteral("BEGIN")); }
void CDaoDatabase::CommitTrans() { Execute(QStringLiteral("COMMIT")); }
void CDaoDatabase::Rollback() {
  if (InTransaction()) Execute(QStringLiteral("ROLLBACK"));
}
BOOL CDaoDatabase::InTransaction() const { return m_db && !sqlite3_get_autocommit(m_db); }

// --------------------------------------------------------------- CDaoRecordset

namespace {

// Row ids read at a requery, and the least read when a move goes past them.
constexpr long kFirstPage = 64;
constexpr long kLargestPage = 1024;

// The open record sets by file, for completing their keysets before a write.
QHash<QString, QList<CDaoRecordset*>>& OpenSets() {
  static QHash<QString, QList<CDaoRecordset*>> sets;
  return sets;
}

QVariant ColumnValue(sqlite3_stmt* s, int i) {
  switch (sqlite3_column_type(s, i)) {
    case SQLITE_INTEGER:
      return QVariant(qint64(sqlite3_column_int64(s, i)));
    case SQLITE_NULL:
      return QVariant();
    case SQLITE_FLOAT:
      return QVariant(sqlite3_column_double(s, i));
    default:
      return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, i)),
                               sqlite3_column_bytes(s, i));
  }
}

// Steps a statement to its end, handing each row to fn; always resets it.
template <typename Fn>
void EachRow(CDaoDatabase& db, sqlite3_stmt* s, Fn fn) {
  try {
    while (db.Step(s)) fn(s);
  } catch (...) {
    CDaoDatabase::Release(s);
    throw;
  }
  CDaoDatabase::Release(s);
}

qint64 DataVersion(CDaoDatabase& db) {
  sqlite3_stmt* s = db.Prepare(QStringLiteral("PRAGMA data_version"));
  qint64 v = 0;
  EachRow(db, s, [&](sqlite3_stmt* st) { v = sqlite3_column_int64(st, 0); });
  return v;
}

// The value of a column default as the schema states it (a constant expression);
// nothing for none or anything that is not a single constant.
QVariant DefaultValue(CDaoDatabase& db, const QString& expression) {
  if (expression.isEmpty()) return QVariant();
  const QByteArray text = ("SELECT " + expression).toUtf8();
  sqlite3_stmt* s = nullptr;
  const char* tail = nullptr;
  if (sqlite3_prepare_v2(db.Handle(), text.constData(), static_cast<int>(text.size()), &s, &tail) !=
          SQLITE_OK ||
      !s)
    return QVariant();
  QVariant v;
  if (QByteArray(tail).trimmed().isEmpty() && sqlite3_stmt_readonly(s) &&
      sqlite3_step(s) == SQLITE_ROW)
    v = ColumnValue(s, 0);
  sqlite3_finalize(s);
  return v;
}

}  // namespace

std::uint64_t CDaoRecordset::s_writeGeneration = 0;

CDaoRecordset::CDaoRecordset() = default;
CDaoRecordset::~CDaoRecordset() { Close(); }

void CDaoRecordset::BindAuto(const char* column, LONG* member) {
  m_fields.push_back({column, FieldType::Auto, member});
}
void CDaoRecordset::BindLong(const char* column, LONG* member) {
  m_fields.push_back({column, FieldType::Long, member});
}
void CDaoRecordset::BindText(const char* column, QString* member) {
  m_fields.push_back({column, FieldType::Text, member});
}
void CDaoRecordset::BindBool(const char* column, BOOL* member) {
  m_fields.push_back({column, FieldType::Bool, member});
}

void CDaoRecordset::PrepareDatabase(CDaoDatabase&) {}

QString CDaoRecordset::GetDatabaseHostPath() const {
  return platform::DosToHostPath(GetDefaultDBName());
}

void CDaoRecordset::SetFilter(const QString& condition, const QVariantList& params) {
  m_strFilter = condition;
  m_filterParams = params;
}

bool CDaoRecordset::HasFoldedKey(const char* column) const {
  return m_tableColumns.contains(QString(QLatin1String(column) + QLatin1String("Key")).toLower());
}

QString CDaoRecordset::TextEquals(const char* column, const QString& text,
                                  QVariantList& params) const {
  RequireOpen();
  if (HasFoldedKey(column)) {
    params << CDaoDatabase::FoldText(text);
    return QStringLiteral("%1.[%2Key] = ?").arg(m_table, QLatin1String(column));
  }
  params << text;
  return QStringLiteral("%1.[%2] = ?").arg(m_table, QLatin1String(column));
}

QString CDaoRecordset::TextOrder(const char* column) const {
  RequireOpen();
  return HasFoldedKey(column) ? QStringLiteral("%1.[%2Key]").arg(m_table, QLatin1String(column))
                              : QStringLiteral("%1.[%2]").arg(m_table, QLatin1String(column));
}

void CDaoRecordset::Open(const QString& sql, const QVariantList& params) {
  Close();
  QString table = GetDefaultSQL();
  QString where;
  if (!sql.isEmpty()) {
    static const QRegularExpression re(
        QStringLiteral(R"(^\s*SELECT\s+\*\s+FROM\s+(\[[^\]]+\])(?:\s+WHERE\s+(.+?))?\s*;?\s*$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = re.match(sql);
    if (!m.hasMatch()) throw CDaoException(QStringLiteral("Unsupported record-set source: ") + sql);
    table = m.captured(1);
    where = m.captured(2);
  }
  m_database.Open(GetDatabaseHostPath());
  try {
    const QString name = table.mid(1, table.size() - 2);
    sqlite3_stmt* s = m_database.Prepare(
        QStringLiteral("SELECT type, name FROM sqlite_master WHERE name = ? COLLATE NOCASE"
                       " AND type IN ('table','view')"),
        {name});
    QString type, stored;
    EachRow(m_database, s, [&](sqlite3_stmt* st) {
      type = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
      stored = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
    });
    if (type.isEmpty()) throw CDaoException(QStringLiteral("no such table: ") + name);
    m_isView = type == QLatin1String("view");
    m_table = table;
    m_sourceWhere = where;
    m_sourceParams = params;
    if (!m_isView) PrepareDatabase(m_database);

    // The source's columns and their defaults.
    QHash<QString, QString> defaults;
    m_tableColumns.clear();
    s = m_database.Prepare(QStringLiteral("SELECT name, dflt_value FROM pragma_table_info(?)"),
                           {stored});
    EachRow(m_database, s, [&](sqlite3_stmt* st) {
      const QString column =
          QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))).toLower();
      m_tableColumns << column;
      if (sqlite3_column_type(st, 1) != SQLITE_NULL)
        defaults.insert(
            column, QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))));
    });
    m_defaults.assign(m_fields.size(), Value{});
    QStringList cols, writeCols, marks;
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
      Field& f = m_fields[i];
      const QString column = QStringLiteral("[%1]").arg(QLatin1String(f.column));
      cols << column;
      f.folded = f.type == FieldType::Text && HasFoldedKey(f.column);
      const QVariant d =
          DefaultValue(m_database, defaults.value(QString(QLatin1String(f.column)).toLower()));
      if (f.type == FieldType::Text)
        m_defaults[i].text = d.isNull() ? QString() : d.toString();
      else
        m_defaults[i].number = static_cast<LONG>(d.toLongLong());
      if (f.type == FieldType::Auto) continue;
      writeCols << column;
      if (f.folded) writeCols << QStringLiteral("[%1Key]").arg(QLatin1String(f.column));
    }
    for (int i = 0; i < writeCols.size(); ++i) marks << QStringLiteral("?");
    m_insertSql = writeCols.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table)
                                      : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                            .arg(table, writeCols.join(u','), marks.join(u','));
    m_editSql.clear();
    m_readSql = QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?").arg(cols.join(u','), table);
    // Preparing the row read checks every bound column against the table.
    if (!m_isView) {
      const QByteArray text = m_readSql.toUtf8();
      const int rc =
          sqlite3_prepare_v2(m_database.Handle(), text.constData(), -1, &m_readStmt, nullptr);
      if (rc != SQLITE_OK) m_database.Throw(rc);
    }
    m_open = true;
    OpenSets()[m_database.FileKey()].append(this);
    Requery();
  } catch (...) {
    Close();
    throw;
  }
}

void CDaoRecordset::Close() {
  if (m_open) {
    auto& sets = OpenSets();
    auto it = sets.find(m_database.FileKey());
    if (it != sets.end()) {
      it->removeAll(this);
      if (it->isEmpty()) sets.erase(it);
    }
  }
  m_open = false;
  sqlite3_finalize(m_readStmt);
  m_readStmt = nullptr;
  m_keys.clear();
  m_complete = true;
  m_size = -1;
  m_viewRows.clear();
  m_pos = -1;
  m_mode = Mode::None;
  m_lastModified = 0;
  m_database.Close();
}

bool CDaoRecordset::HasLazyKeysets(const QString& fileKey) {
  const auto& sets = OpenSets();
  const auto it = sets.constFind(fileKey);
  if (it == sets.constEnd()) return false;
  for (const CDaoRecordset* set : *it)
    if (!set->m_complete) return true;
  return false;
}

void CDaoRecordset::CompleteKeysets(const QString& fileKey) {
  const QList<CDaoRecordset*> sets = OpenSets().value(fileKey);
  for (CDaoRecordset* set : sets)
    if (set->m_open && !set->m_complete) set->CompleteKeyset();
}

void CDaoRecordset::RequireOpen() const {
  if (!m_open) throw CDaoException(QStringLiteral("The record set is not open."));
}

void CDaoRecordset::RequireCurrent() const {
  RequireOpen();
  if (m_pos < 0 || m_pos >= static_cast<long>(m_keys.size()))
    throw CDaoException(QStringLiteral("No current record."), 3021);
}

QString CDaoRecordset::WhereClause(QVariantList* params, const QString& extra,
                                   const QVariantList& extraParams) const {
  QStringList parts;
  if (!m_sourceWhere.isEmpty()) {
    parts << QLatin1Char('(') + m_sourceWhere + QLatin1Char(')');
    *params += m_sourceParams;
  }
  if (!m_strFilter.isEmpty()) {
    parts << QLatin1Char('(') + m_strFilter + QLatin1Char(')');
    *params += m_filterParams;
  }
  if (!extra.isEmpty()) {
    parts << QLatin1Char('(') + extra + QLatin1Char(')');
    *params += extraParams;
  }
  return parts.isEmpty() ? QString()
                         : QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
}

void CDaoRecordset::FetchView() {
  QVariantList params;
  const QString where = WhereClause(&params, QString(), {});
  QStringList cols;
  for (const Field& f : m_fields) cols << QStringLiteral("[%1]").arg(QLatin1String(f.column));
  QString sql = QStringLiteral("SELECT %1 FROM %2%3").arg(cols.join(u','), m_table, where);
  if (!m_strSort.isEmpty()) sql += QStringLiteral(" ORDER BY ") + m_strSort;
  sqlite3_stmt* s = m_database.Prepare(sql, params);
  EachRow(m_database, s, [&](sqlite3_stmt* st) {
    std::vector<QVariant> row;
    for (int i = 0; i < static_cast<int>(m_fields.size()); ++i) {
      if (m_fields[i].type == FieldType::Text)
        row.emplace_back(
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
                              sqlite3_column_bytes(st, i)));
      else
        row.emplace_back(sqlite3_column_int64(st, i));
    }
    m_keys.push_back(static_cast<std::int64_t>(m_viewRows.size()));
    m_viewRows.push_back(std::move(row));
  });
}

void CDaoRecordset::Requery() {
  RequireOpen();
  m_mode = Mode::None;
  m_pos = -1;
  ClearMembers();
  m_keys.clear();
  m_viewRows.clear();
  m_size = -1;
  m_complete = true;
  if (m_isView) {
    FetchView();
  } else {
    // The query of this keyset, fixed until the next requery.
    m_keysParams.clear();
    m_keysWhere = WhereClause(&m_keysParams, QString(), {});
    // Ties keep the table's order so that the result is stable between requeries.
    m_keysOrder =
        m_strSort.isEmpty() ? QStringLiteral("rowid") : m_strSort + QStringLiteral(", rowid");
    // An ordering of plain columns can be continued after a row; any other
    // ordering continues by offset.
    m_seekTerms.clear();
    m_seekDesc.clear();
    static const QRegularExpression term(
        QStringLiteral(R"(^\s*((?:\[[^\]]+\]\s*\.\s*)?\[[^\]]+\])\s*(ASC|DESC)?\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    bool plain = true;
    if (!m_strSort.isEmpty()) {
      for (const QString& part : m_strSort.split(u',')) {
        const QRegularExpressionMatch m = term.match(part);
        if (!m.hasMatch()) {
          plain = false;
          break;
        }
        m_seekTerms << m.captured(1);
        m_seekDesc.push_back(m.captured(2).compare(QLatin1String("DESC"), Qt::CaseInsensitive) ==
                             0);
      }
    }
    if (!plain) {
      m_seekTerms.clear();
      m_seekDesc.clear();
    } else {
      m_seekTerms << QStringLiteral("rowid");
      m_seekDesc.push_back(false);
    }
    try {
      m_complete = false;
      FetchMore(kFirstPage);
      // Only a keyset that goes on being read needs to know the file's version.
      if (!m_complete) m_dataVersion = DataVersion(m_database);
    } catch (...) {
      // A requery that fails leaves an empty result.
      m_keys.clear();
      m_complete = true;
      throw;
    }
  }
  m_pos = 0;
  Load();
}

bool CDaoRecordset::SeekAfter(std::int64_t rowid, QString* condition, QVariantList* params) {
  if (m_seekTerms.isEmpty()) return false;
  // The anchor row's values of the ordering; the file is unchanged since the
  // requery, so they are the ones it was ordered by.
  QStringList terms = m_seekTerms;
  sqlite3_stmt* s = m_database.Prepare(
      QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?").arg(terms.join(u','), m_table),
      {QVariant(qint64(rowid))});
  std::vector<QVariant> values;
  EachRow(m_database, s, [&](sqlite3_stmt* st) {
    for (int i = 0; i < terms.size(); ++i) values.push_back(ColumnValue(st, i));
  });
  if (values.size() != static_cast<std::size_t>(terms.size())) return false;
  for (const QVariant& v : values)
    if (v.isNull()) return false;
  // (t1, t2, ..., rowid) after (v1, v2, ..., id) in the ordering, written so that an
  // index on the leading terms serves it: t1 >= v1 AND (t1 > v1 OR (t2 >= v2 AND ...)).
  QString text;
  QVariantList binds;
  for (int i = terms.size() - 1; i >= 0; --i) {
    const QString after =
        m_seekDesc[static_cast<std::size_t>(i)] ? QStringLiteral("<") : QStringLiteral(">");
    const QString& t = terms[i];
    if (text.isEmpty()) {
      text = QStringLiteral("%1 %2 ?").arg(t, after);
      binds = {values[static_cast<std::size_t>(i)]};
    } else {
      text = QStringLiteral("%1 %2= ? AND (%1 %2 ? OR (%3))").arg(t, after, text);
      binds =
          QVariantList{values[static_cast<std::size_t>(i)], values[static_cast<std::size_t>(i)]} +
          binds;
    }
  }
  *condition = text;
  *params = binds;
  return true;
}

bool CDaoRecordset::FileChangedElsewhere() { return DataVersion(m_database) != m_dataVersion; }

void CDaoRecordset::FetchMore(long rows) {
  if (m_complete) return;
  if (!m_keys.empty() && FileChangedElsewhere()) {
    // Another process wrote to the file: the rows of the requery cannot be told
    // any more, so the keyset is read whole from the file as it is now, keeping
    // the rows read so far in front.
    QVariantList params = m_keysParams;
    sqlite3_stmt* s = m_database.Prepare(
        QStringLiteral("SELECT rowid FROM %1%2 ORDER BY %3").arg(m_table, m_keysWhere, m_keysOrder),
        params);
    std::unordered_set<std::int64_t> have(m_keys.begin(), m_keys.end());
    EachRow(m_database, s, [&](sqlite3_stmt* st) {
      const std::int64_t id = sqlite3_column_int64(st, 0);
      if (!have.count(id)) m_keys.push_back(id);
    });
    m_complete = true;
    m_size = static_cast<long>(m_keys.size());
    return;
  }
  QString where = m_keysWhere;
  QVariantList params = m_keysParams;
  QString limit = QStringLiteral(" LIMIT ?");
  QVariantList tail{QVariant(qint64(rows))};
  if (!m_keys.empty()) {
    QString after;
    QVariantList afterParams;
    if (SeekAfter(m_keys.back(), &after, &afterParams)) {
      where += (where.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ")) +
               QLatin1Char('(') + after + QLatin1Char(')');
      params += afterParams;
    } else {
      limit += QStringLiteral(" OFFSET ?");
      tail << QVariant(qint64(m_keys.size()));
    }
  }
  params += tail;
  sqlite3_stmt* s = m_database.Prepare(QStringLiteral("SELECT rowid FROM %1%2 ORDER BY %3%4")
                                           .arg(m_table, where, m_keysOrder, limit),
                                       params);
  long read = 0;
  EachRow(m_database, s, [&](sqlite3_stmt* st) {
    m_keys.push_back(sqlite3_column_int64(st, 0));
    ++read;
  });
  if (rows < 0 || read < rows) {
    m_complete = true;
    m_size = static_cast<long>(m_keys.size());
  }
}

void CDaoRecordset::FetchTo(long position) {
  // Pages grow with what was read (up to kLargestPage), so that walking a long
  // result takes few queries while one page flip stays small.
  while (!m_complete && position >= static_cast<long>(m_keys.size())) {
    const long size = static_cast<long>(m_keys.size());
    FetchMore(std::max({kFirstPage, std::min(size, kLargestPage), position + 1 - size}));
  }
}

void CDaoRecordset::CompleteKeyset() { FetchMore(-1); }

long CDaoRecordset::ResultSize() {
  if (m_complete) return static_cast<long>(m_keys.size());
  if (m_size < 0) {
    if (FileChangedElsewhere()) {
      CompleteKeyset();
      return static_cast<long>(m_keys.size());
    }
    sqlite3_stmt* s = m_database.Prepare(
        QStringLiteral("SELECT count(*) FROM %1%2").arg(m_table, m_keysWhere), m_keysParams);
    EachRow(m_database, s, [&](sqlite3_stmt* st) { m_size = sqlite3_column_int64(st, 0); });
    m_size = std::max(m_size, static_cast<long>(m_keys.size()));
  }
  return m_size;
}

void CDaoRecordset::ClearMembers() {
  for (const Field& f : m_fields) {
    if (f.type == FieldType::Text)
      static_cast<QString*>(f.member)->clear();
    else
      *static_cast<LONG*>(f.member) = 0;
  }
}

void CDaoRecordset::Load() {
  if (m_pos >= 0) FetchTo(m_pos);
  while (m_pos >= 0 && m_pos < static_cast<long>(m_keys.size())) {
    if (m_isView) {
      const std::vector<QVariant>& row = m_viewRows[static_cast<std::size_t>(m_keys[m_pos])];
      for (std::size_t i = 0; i < m_fields.size(); ++i) {
        const Field& f = m_fields[i];
        if (f.type == FieldType::Text)
          *static_cast<QString*>(f.member) = row[i].toString();
        else if (f.type == FieldType::Bool)
          *static_cast<BOOL*>(f.member) = row[i].toLongLong() != 0;
        else
          *static_cast<LONG*>(f.member) = static_cast<LONG>(row[i].toLongLong());
      }
      return;
    }
    sqlite3_stmt* s = m_readStmt;
    sqlite3_reset(s);
    sqlite3_bind_int64(s, 1, m_keys[m_pos]);
    bool found;
    try {
      found = m_database.Step(s);
    } catch (...) {
      CDaoDatabase::Release(s);
      throw;
    }
    if (found) {
      m_loadedGeneration = s_writeGeneration;
      for (int i = 0; i < static_cast<int>(m_fields.size()); ++i) {
        const Field& f = m_fields[i];
        if (f.type == FieldType::Text) {
          *static_cast<QString*>(f.member) = QString::fromUtf8(
              reinterpret_cast<const char*>(sqlite3_column_text(s, i)), sqlite3_column_bytes(s, i));
        } else if (f.type == FieldType::Bool) {
          *static_cast<BOOL*>(f.member) = sqlite3_column_int64(s, i) != 0;
        } else {
          *static_cast<LONG*>(f.member) = static_cast<LONG>(sqlite3_column_int64(s, i));
        }
      }
      CDaoDatabase::Release(s);
      return;
    }
    CDaoDatabase::Release(s);
    // Deleted since the keyset was read: drop it and take the next row.
    m_keys.erase(m_keys.begin() + m_pos);
    if (m_size > 0) --m_size;
    FetchTo(m_pos);
  }
  ClearMembers();
}

void CDaoRecordset::MoveFirst() {
  RequireOpen();
  m_mode = Mode::None;
  m_pos = 0;
  Load();
}

void CDaoRecordset::MoveNext() {
  RequireOpen();
  if (IsEOF()) throw CDaoException(QStringLiteral("No current record."), 3021);
  m_mode = Mode::None;
  ++m_pos;
  Load();
}

void CDaoRecordset::Move(long n) {
  RequireOpen();
  if (n < 0) throw CDaoException(QStringLiteral("Invalid move."));
  if (n == 0) {
    if (!IsEOF()) Load();
    return;
  }
  if (IsEOF()) throw CDaoException(QStringLiteral("No current record."), 3021);
  m_mode = Mode::None;
  m_pos = (m_pos < 0 ? 0 : m_pos) + n;
  FetchTo(m_pos);
  m_pos = std::min(m_pos, static_cast<long>(m_keys.size()));
  Load();
}

long CDaoRecordset::MoveToEnd() {
  RequireOpen();
  m_mode = Mode::None;
  const long size = ResultSize();
  const long from = m_pos < 0 ? 0 : std::min(m_pos, size);
  m_pos = size;
  ClearMembers();
  return size - from;
}

// Every move leaves the position on a read row id or at the end, so a position
// past the row ids read is the end.
BOOL CDaoRecordset::IsBOF() const { return !m_open || (m_keys.empty() && m_complete) || m_pos < 0; }

BOOL CDaoRecordset::IsEOF() const {
  return !m_open || (m_keys.empty() && m_complete) || m_pos >= static_cast<long>(m_keys.size());
}

long CDaoRecordset::GetAbsolutePosition() const {
  if (!m_open || m_pos < 0 || m_pos >= static_cast<long>(m_keys.size())) return -1;
  return m_pos;
}

void CDaoRecordset::SetAbsolutePosition(long position) {
  RequireOpen();
  if (position < 0) throw CDaoException(QStringLiteral("Invalid position."));
  m_mode = Mode::None;
  FetchTo(position);
  m_pos = std::min(position, static_cast<long>(m_keys.size()));
  Load();
}

BOOL CDaoRecordset::FindFirst(const QString& condition, const QVariantList& params) {
  RequireOpen();
  if (m_isView)
    throw CDaoException(QStringLiteral("Operation is not supported for this type of object."));
  if (!m_complete && !FileChangedElsewhere()) {
    // The file is as it was at the requery, so the result's first row meeting the
    // condition is the keyset query's first such row; its position is found by
    // reading the keyset up to it.
    QVariantList all = m_keysParams;
    const QString where =
        m_keysWhere +
        (m_keysWhere.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ")) +
        QLatin1Char('(') + (condition.isEmpty() ? QStringLiteral("1") : condition) +
        QLatin1Char(')');
    all += params;
    sqlite3_stmt* s =
        m_database.Prepare(QStringLiteral("SELECT rowid FROM %1%2 ORDER BY %3 LIMIT 1")
                               .arg(m_table, where, m_keysOrder),
                           all);
    std::int64_t hit = 0;
    bool any = false;
    EachRow(m_database, s, [&](sqlite3_stmt* st) {
      hit = sqlite3_column_int64(st, 0);
      any = true;
    });
    if (!any) return FALSE;
    std::size_t i = 0;
    for (;;) {
      for (; i < m_keys.size(); ++i) {
        if (m_keys[i] == hit) {
          m_mode = Mode::None;
          m_pos = static_cast<long>(i);
          Load();
          return TRUE;
        }
      }
      if (m_complete) return FALSE;
      FetchMore(std::max(kFirstPage, static_cast<long>(m_keys.size())));
    }
  }
  // The condition is tested on the rows of the result as they are now; the keyset
  // says which rows belong to it, so a filter set since the last requery, or a row
  // changed since so that it no longer meets the filter, hides nothing.
  CompleteKeyset();
  QString sql = QStringLiteral("SELECT rowid FROM ") + m_table;
  if (!condition.isEmpty()) sql += QStringLiteral(" WHERE ") + condition;
  sqlite3_stmt* s = m_database.Prepare(sql, params);
  std::unordered_set<std::int64_t> hits;
  EachRow(m_database, s, [&](sqlite3_stmt* st) { hits.insert(sqlite3_column_int64(st, 0)); });
  if (hits.empty()) return FALSE;
  for (std::size_t i = 0; i < m_keys.size(); ++i) {
    if (hits.count(m_keys[i])) {
      m_mode = Mode::None;
      m_pos = static_cast<long>(i);
      Load();
      return TRUE;
    }
  }
  return FALSE;
}

BOOL CDaoRecordset::CanUpdate() const { return m_open && !m_isView && !m_database.IsReadOnly(); }

void CDaoRecordset::Snapshot(std::vector<Value>& into) const {
  into.assign(m_fields.size(), Value{});
  for (std::size_t i = 0; i < m_fields.size(); ++i) {
    const Field& f = m_fields[i];
    if (f.type == FieldType::Text)
      into[i].text = *static_cast<const QString*>(f.member);
    else
      into[i].number = *static_cast<const LONG*>(f.member);
  }
}

void CDaoRecordset::Restore(const std::vector<Value>& from) {
  for (std::size_t i = 0; i < m_fields.size() && i < from.size(); ++i) {
    const Field& f = m_fields[i];
    if (f.type == FieldType::Text)
      *static_cast<QString*>(f.member) = from[i].text;
    else
      *static_cast<LONG*>(f.member) = from[i].number;
  }
}

void CDaoRecordset::AddNew() {
  RequireOpen();
  if (!CanUpdate())
    throw CDaoException(QStringLiteral("Cannot update. Database or object is read-only."));
  Snapshot(m_beforeAdd);
  // A new row starts with the columns' defaults; Update writes every member, so a
  // value the caller leaves is the default and one it sets is what it set.
  Restore(m_defaults);
  m_mode = Mode::Add;
}

void CDaoRecordset::Edit() {
  RequireCurrent();
  if (!CanUpdate())
    throw CDaoException(QStringLiteral("Cannot update. Database or object is read-only."));
  // The edit starts from the row as it is now, so a member the caller leaves holds
  // the stored value and one it sets is written, whatever it was before.
  // (Re-read only when something in this process wrote since the row was read.)
  const std::int64_t id = m_keys[m_pos];
  m_mode = Mode::None;
  if (m_isView || m_loadedGeneration != s_writeGeneration) Load();
  if (GetAbsolutePosition() < 0 || m_keys[m_pos] != id)
    throw CDaoException(QStringLiteral("Record is deleted."), 3167);
  Snapshot(m_snapshot);
  m_mode = Mode::Edit;
}

void CDaoRecordset::CancelUpdate() {
  if (m_mode == Mode::None) return;
  const Mode mode = m_mode;
  m_mode = Mode::None;
  if (mode == Mode::Add)
    Restore(m_beforeAdd);
  else
    Load();
}

void CDaoRecordset::Update() {
  RequireOpen();
  if (m_mode == Mode::None) throw CDaoException(QStringLiteral("Update without AddNew or Edit."));
  const Mode mode = m_mode;
  m_mode = Mode::None;
  // An added row gets every bound member but the row id (each folded text followed
  // by its key). An edited row gets the members that differ from the row as Edit
  // read it: the others hold the stored values already, and leaving them out
  // spares the indexes on them.
  QVariantList values;
  values.reserve(static_cast<qsizetype>(m_fields.size()) + 4);
  quint64 mask = 0;
  for (std::size_t i = 0; i < m_fields.size(); ++i) {
    const Field& f = m_fields[i];
    if (f.type == FieldType::Auto) continue;
    if (f.type == FieldType::Text) {
      const QString& v = *static_cast<QString*>(f.member);
      if (mode == Mode::Edit && v == m_snapshot[i].text) continue;
      values << (v.isNull() ? QString(QLatin1String("")) : v);
      if (f.folded) values << CDaoDatabase::FoldText(v);
    } else {
      LONG v = *static_cast<LONG*>(f.member);
      if (mode == Mode::Edit && v == m_snapshot[i].number) continue;
      if (f.type == FieldType::Bool) v = v != 0;
      values << QVariant(qint64(v));
    }
    mask |= quint64(1) << i;
  }
  if (mode == Mode::Add) {
    try {
      m_database.Execute(m_insertSql, values);
    } catch (...) {
      Restore(m_beforeAdd);
      throw;
    }
    m_lastModified = sqlite3_last_insert_rowid(m_database.Handle());
    // An added row stays in the result, after the rows fetched (the write has read
    // the keyset to its end); the row that was current stays current (or the end
    // stays the end).
    const bool atEnd = m_pos >= static_cast<long>(m_keys.size());
    m_keys.push_back(m_lastModified);
    m_size = static_cast<long>(m_keys.size());
    if (atEnd) {
      m_pos = static_cast<long>(m_keys.size());
      ClearMembers();
    } else {
      Restore(m_beforeAdd);
    }
    return;
  }
  const std::int64_t id = m_keys[m_pos];
  try {
    if (mask) {
      QString& sql = m_editSql[mask];
      if (sql.isEmpty()) {
        QString set;
        for (std::size_t i = 0; i < m_fields.size(); ++i) {
          if (!(mask & (quint64(1) << i))) continue;
          const char* column = m_fields[i].column;
          set += (set.isEmpty() ? QString() : QStringLiteral(",")) +
                 QStringLiteral("[%1] = ?").arg(QLatin1String(column));
          if (m_fields[i].folded) set += QStringLiteral(",[%1Key] = ?").arg(QLatin1String(column));
        }
        sql = QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?").arg(m_table, set);
      }
      values << QVariant(qint64(id));
      m_database.Execute(sql, values);
      if (sqlite3_changes(m_database.Handle()) == 0)
        throw CDaoException(QStringLiteral("Record is deleted."), 3167);
    }
  } catch (...) {
    Load();
    throw;
  }
  m_lastModified = id;
  // The members hold what was written; Yes/No values read back as 0 or 1.
  for (const Field& f : m_fields)
    if (f.type == FieldType::Bool)
      *static_cast<BOOL*>(f.member) = *static_cast<BOOL*>(f.member) != 0;
}

void CDaoRecordset::Delete() {
  RequireCurrent();
  if (!CanUpdate())
    throw CDaoException(QStringLiteral("Cannot update. Database or object is read-only."));
  m_mode = Mode::None;
  m_database.Execute(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(m_table),
                     {QVariant(qint64(m_keys[m_pos]))});
  m_keys.erase(m_keys.begin() + m_pos);
  m_size = static_cast<long>(m_keys.size());
  Load();
}

std::int64_t CDaoRecordset::GetBookmark() const {
  RequireCurrent();
  return m_keys[m_pos];
}

void CDaoRecordset::SetBookmark(std::int64_t bookmark) {
  RequireOpen();
  // A bookmark names a row by its id, wherever it is in the result.
  CompleteKeyset();
  for (std::size_t i = m_keys.size(); i-- > 0;) {
    if (m_keys[i] == bookmark) {
      m_mode = Mode::None;
      m_pos = static_cast<long>(i);
      Load();
      if (GetAbsolutePosition() < 0 || m_keys[m_pos] != bookmark)
        throw CDaoException(QStringLiteral("Record is deleted."), 3167);
      return;
    }
  }
  throw CDaoException(QStringLiteral("Not a valid bookmark."), 3159);
}
