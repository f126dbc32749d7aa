#include "catalogue/daorecordset.h"

#include <sqlite3.h>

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

}  // namespace

// ---------------------------------------------------------------- CDaoDatabase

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
  sqlite3_extended_result_codes(m_db, 1);
  sqlite3_busy_timeout(m_db, 5000);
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

CDaoRecordset::CDaoRecordset() = default;
CDaoRecordset::~CDaoRecordset() { Close(); }

void CDaoRecordset::BindLong(const char* column, LONG* member) {
  m_fields.push_back({column, FieldType::Long, member});
}
void CDaoRecordset::BindText(const char* column, QString* member) {
  m_fields.push_back({column, FieldType::Text, member});
}
void CDaoRecordset::BindBool(const char* column, BOOL* member) {
  m_fields.push_back({column, FieldType::Bool, member});
}

QString CDaoRecordset::GetDatabaseHostPath() const {
  return platform::DosToHostPath(GetDefaultDBName());
}

void CDaoRecordset::SetFilter(const QString& condition, const QVariantList& params) {
  m_strFilter = condition;
  m_filterParams = params;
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
        QStringLiteral("SELECT type FROM sqlite_master WHERE name = ? COLLATE NOCASE"
                       " AND type IN ('table','view')"),
        {name});
    QString type;
    if (m_database.Step(s))
      type = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    CDaoDatabase::Release(s);
    if (type.isEmpty()) throw CDaoException(QStringLiteral("no such table: ") + name);
    m_isView = type == QLatin1String("view");
    m_table = table;
    m_sourceWhere = where;
    m_sourceParams = params;
    QStringList cols;
    for (const Field& f : m_fields) cols << QStringLiteral("[%1]").arg(QLatin1String(f.column));
    m_readSql = QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?").arg(cols.join(u','), table);
    // Preparing the row read checks every bound column against the table.
    if (!m_isView) {
      const QByteArray text = m_readSql.toUtf8();
      const int rc =
          sqlite3_prepare_v2(m_database.Handle(), text.constData(), -1, &m_readStmt, nullptr);
      if (rc != SQLITE_OK) m_database.Throw(rc);
    }
    m_fetchSql.clear();
    m_writeSql.clear();
    m_open = true;
    Requery();
  } catch (...) {
    m_open = false;
    sqlite3_finalize(m_readStmt);
    m_readStmt = nullptr;
    m_database.Close();
    throw;
  }
}

void CDaoRecordset::Close() {
  m_open = false;
  sqlite3_finalize(m_readStmt);
  m_readStmt = nullptr;
  m_keys.clear();
  m_viewRows.clear();
  m_pos = -1;
  m_mode = Mode::None;
  m_lastModified = 0;
  m_database.Close();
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

void CDaoRecordset::Fetch() {
  m_keys.clear();
  m_viewRows.clear();
  if (m_isView) {
    QVariantList params;
    const QString where = WhereClause(&params, QString(), {});
    QStringList cols;
    for (const Field& f : m_fields) cols << QStringLiteral("[%1]").arg(QLatin1String(f.column));
    QString sql = QStringLiteral("SELECT %1 FROM %2%3").arg(cols.join(u','), m_table, where);
    if (!m_strSort.isEmpty()) sql += QStringLiteral(" ORDER BY ") + m_strSort;
    sqlite3_stmt* s = m_database.Prepare(sql, params);
    try {
      while (m_database.Step(s)) {
        std::vector<QVariant> row;
        for (int i = 0; i < static_cast<int>(m_fields.size()); ++i) {
          if (m_fields[i].type == FieldType::Text)
            row.emplace_back(
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, i)),
                                  sqlite3_column_bytes(s, i)));
          else
            row.emplace_back(sqlite3_column_int64(s, i));
        }
        m_keys.push_back(static_cast<std::int64_t>(m_viewRows.size()));
        m_viewRows.push_back(std::move(row));
      }
    } catch (...) {
      CDaoDatabase::Release(s);
      throw;
    }
    CDaoDatabase::Release(s);
    return;
  }
  QVariantList params = m_sourceParams;
  params += m_filterParams;
  if (m_fetchSql.isEmpty() || m_fetchFilter != m_strFilter || m_fetchSort != m_strSort) {
    QVariantList unused;
    const QString where = WhereClause(&unused, QString(), {});
    // Ties keep the table's order so that the result is stable between requeries.
    m_fetchSql = QStringLiteral("SELECT rowid FROM %1%2 ORDER BY ").arg(m_table, where);
    m_fetchSql +=
        m_strSort.isEmpty() ? QStringLiteral("rowid") : m_strSort + QStringLiteral(", rowid");
    m_fetchFilter = m_strFilter;
    m_fetchSort = m_strSort;
  }
  sqlite3_stmt* s = m_database.Prepare(m_fetchSql, params);
  try {
    while (m_database.Step(s)) m_keys.push_back(sqlite3_column_int64(s, 0));
  } catch (...) {
    CDaoDatabase::Release(s);
    throw;
  }
  CDaoDatabase::Release(s);
}

void CDaoRecordset::Requery() {
  RequireOpen();
  m_mode = Mode::None;
  m_pos = -1;
  ClearMembers();
  Fetch();
  m_pos = 0;
  Load();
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
    // Deleted since the keyset was fetched: drop it and take the next row.
    m_keys.erase(m_keys.begin() + m_pos);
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
  const long size = static_cast<long>(m_keys.size());
  m_pos = (m_pos < 0 ? 0 : m_pos) + n;
  if (m_pos > size) m_pos = size;
  Load();
}

long CDaoRecordset::MoveToEnd() {
  RequireOpen();
  m_mode = Mode::None;
  const long size = static_cast<long>(m_keys.size());
  const long from = m_pos < 0 ? 0 : std::min(m_pos, size);
  m_pos = size;
  ClearMembers();
  return size - from;
}

BOOL CDaoRecordset::IsBOF() const { return !m_open || m_keys.empty() || m_pos < 0; }

BOOL CDaoRecordset::IsEOF() const {
  return !m_open || m_keys.empty() || m_pos >= static_cast<long>(m_keys.size());
}

long CDaoRecordset::GetAbsolutePosition() const {
  if (!m_open || m_pos < 0 || m_pos >= static_cast<long>(m_keys.size())) return -1;
  return m_pos;
}

void CDaoRecordset::SetAbsolutePosition(long position) {
  RequireOpen();
  if (position < 0) throw CDaoException(QStringLiteral("Invalid position."));
  m_mode = Mode::None;
  m_pos = std::min(position, static_cast<long>(m_keys.size()));
  Load();
}

BOOL CDaoRecordset::FindFirst(const QString& condition, const QVariantList& params) {
  RequireOpen();
  if (m_isView)
    throw CDaoException(QStringLiteral("Operation is not supported for this type of object."));
  // The condition is tested on the rows of the result as they are now; the keyset
  // says which rows belong to it, so a filter set since the last requery, or a row
  // changed since so that it no longer meets the filter, hides nothing.
  QString sql = QStringLiteral("SELECT rowid FROM ") + m_table;
  if (!condition.isEmpty()) sql += QStringLiteral(" WHERE ") + condition;
  sqlite3_stmt* s = m_database.Prepare(sql, params);
  std::unordered_set<std::int64_t> hits;
  try {
    while (m_database.Step(s)) hits.insert(sqlite3_column_int64(s, 0));
  } catch (...) {
    CDaoDatabase::Release(s);
    throw;
  }
  CDaoDatabase::Release(s);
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
  ClearMembers();
  Snapshot(m_snapshot);
  m_mode = Mode::Add;
}

void CDaoRecordset::Edit() {
  RequireCurrent();
  if (!CanUpdate())
    throw CDaoException(QStringLiteral("Cannot update. Database or object is read-only."));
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
  // Only the members that changed are written: an added row takes the column
  // defaults for the rest.
  quint64 mask = 0;
  QVariantList values;
  values.reserve(static_cast<qsizetype>(m_fields.size()) + 1);
  for (std::size_t i = 0; i < m_fields.size(); ++i) {
    const Field& f = m_fields[i];
    if (f.type == FieldType::Text) {
      const QString& v = *static_cast<QString*>(f.member);
      if (v == m_snapshot[i].text) continue;
      values << v;
    } else {
      LONG v = *static_cast<LONG*>(f.member);
      if (v == m_snapshot[i].number) continue;
      if (f.type == FieldType::Bool) v = v != 0;
      values << QVariant(qint64(v));
    }
    mask |= quint64(1) << i;
  }
  const quint64 key = mask | (mode == Mode::Add ? quint64(1) << 63 : 0);
  QString& sql = m_writeSql[key];
  if (sql.isEmpty()) {
    QStringList cols;
    for (std::size_t i = 0; i < m_fields.size(); ++i)
      if (mask & (quint64(1) << i))
        cols << QStringLiteral("[%1]").arg(QLatin1String(m_fields[i].column));
    if (mode == Mode::Add && cols.isEmpty()) {
      sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(m_table);
    } else if (mode == Mode::Add) {
      QStringList marks;
      for (int i = 0; i < cols.size(); ++i) marks << QStringLiteral("?");
      sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(m_table, cols.join(u','), marks.join(u','));
    } else {
      sql = QStringLiteral("UPDATE %1 SET ").arg(m_table);
      for (int i = 0; i < cols.size(); ++i)
        sql += (i ? QStringLiteral(",") : QString()) + cols[i] + QStringLiteral(" = ?");
      sql += QStringLiteral(" WHERE rowid = ?");
    }
  }
  if (mode == Mode::Add) {
    try {
      m_database.Execute(sql, values);
    } catch (...) {
      Restore(m_beforeAdd);
      throw;
    }
    m_lastModified = sqlite3_last_insert_rowid(m_database.Handle());
    // An added row stays in the result, after the rows fetched; the row that was
    // current stays current (or the end stays the end).
    const bool atEnd = m_pos >= static_cast<long>(m_keys.size());
    m_keys.push_back(m_lastModified);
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
  Load();
}

std::int64_t CDaoRecordset::GetBookmark() const {
  RequireCurrent();
  return m_keys[m_pos];
}

void CDaoRecordset::SetBookmark(std::int64_t bookmark) {
  RequireOpen();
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
