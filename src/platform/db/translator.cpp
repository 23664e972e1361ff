#include "platform/db/translator.h"

#include <map>
#include <optional>

#include <QHash>
#include <QSet>
#include <QStringList>
#include <functional>
#include "platform/db/statement.h"

namespace db {

DbError::DbError(const QString& msg, const QString& stmt)
    : std::runtime_error((stmt.isEmpty() ? msg : msg + QStringLiteral(" [statement: ") + stmt + QLatin1Char(']'))
                             .toStdString()),
      message(msg),
      statement(stmt) {}

const ColumnInfo* TableInfo::column(QStringView name) const {
  for (const ColumnInfo& c : columns)
    if (QStringView(c.name).compare(name, Qt::CaseInsensitive) == 0) return &c;
  return nullptr;
}

std::vector<QVariant> ProcedureCall::argsWith(const std::vector<Literal>& literals) const {
  std::vector<QVariant> out = args;
  for (size_t i = 0; i < out.size(); ++i) {
    const int slot = argSlots[i];
    if (slot < 0) continue;
    QVariant v = LiteralValue(literals[size_t(slot)]);
    if (argNegated[i]) v = v.typeId() == QMetaType::LongLong ? QVariant(-v.toLongLong()) : QVariant(-v.toDouble());
    out[i] = v;
  }
  return out;
}

QString CanonicalDatabase(const QString& name) {
  static const QStringList dbs = {"CLINICAL_AREA", "PATIENT_DATA", "STATION",    "BUILD_FILE",
                                  "INVENTORY",     "BILLING",      "RADIOLOGY",  "CARDIO",
                                  "LABORATORY",    "PASSWORD",     "HEMODIALYSIS", "REPORTS"};
  const QString up = name.trimmed().toUpper();
  return dbs.contains(up) ? up : QString();
}

QString EngineName(const QString& database, const QString& name) {
  return CanonicalDatabase(database) + QStringLiteral("__") + name;
}

namespace {

enum class K { Word, Ident, Name, String, Number, Op, Star, LParen, RParen, Comma, Semi, Raw };

struct Tok {
  K kind;
  QString text;        // Word: as written; String: the value; Number: as written; Raw: final SQL text
  QStringList parts;   // Name: the dotted parts ("" for the empty schema of DB..name)
  QList<bool> quoted;  // Name: which parts were [bracketed] or "quoted"
  int slot = -1;       // String, Number: the literal
  QString table;       // Raw table reference: its engine name
  QStringList ref;     // Raw column reference: the name as written
};

Tok tok(K kind, const QString& text) { Tok t; t.kind = kind; t.text = text; return t; }

bool isIdentStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
bool isIdentChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'); }

QString quoteIdent(const QString& name) {
  QString n = name;
  n.replace(QLatin1Char('"'), QLatin1String("\"\""));
  return QLatin1Char('"') + n + QLatin1Char('"');
}

}  // namespace

QString ServerTableName(const QString& engineName) {
  const int split = engineName.indexOf(QLatin1String("__"));
  return quoteIdent(engineName.left(split).toLower()) + QLatin1Char('.') + quoteIdent(engineName.mid(split + 2).toLower());
}

namespace {

QString sqlString(const QString& value) {
  QString v = value;
  v.replace(QLatin1Char('\''), QLatin1String("''"));
  return QLatin1Char('\'') + v + QLatin1Char('\'');
}

// Tokens of a skeleton; literal markers become String and Number tokens of their literal.
std::vector<Tok> lex(const QString& s, const std::vector<Literal>& literals, const QString& original) {
  std::vector<Tok> out;
  const int n = s.size();
  int i = 0;
  int slot = 0;
  while (i < n) {
    const QChar c = s[i];
    if (c.unicode() == kMarker) {
      const char kind = char(s[i + 1].unicode());
      Tok t = tok(kind == 's' || kind == 'e' ? K::String : K::Number, literals[size_t(slot)].text.toString());
      t.slot = slot++;
      i += 2;
      if (kind == 'd') {
        while (i < n && s[i].unicode() != kMarkerEnd) ++i;
        ++i;
      }
      out.push_back(std::move(t));
      continue;
    }
    if (c.isSpace()) { ++i; continue; }
    if (c == QLatin1Char('-') && i + 1 < n && s[i + 1] == QLatin1Char('-')) {
      while (i < n && s[i] != QLatin1Char('\n')) ++i;
      continue;
    }
    if (c == QLatin1Char('/') && i + 1 < n && s[i + 1] == QLatin1Char('*')) {
      const int end = s.indexOf(QLatin1String("*/"), i + 2);
      if (end < 0) throw DbError(QStringLiteral("Unclosed comment"), original);
      i = end + 2;
      continue;
    }
    if (c == QLatin1Char('\'')) throw DbError(QStringLiteral("Unclosed quotation mark"), original);
    if (c == QLatin1Char('[') || c == QLatin1Char('"')) {
      const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : QLatin1Char('"');
      int j = i + 1;
      QString name;
      for (;;) {
        if (j >= n) throw DbError(QStringLiteral("Unclosed identifier"), original);
        if (s[j] == close) {
          if (j + 1 < n && s[j + 1] == close) { name += close; j += 2; continue; }
          break;
        }
        name += s[j++];
      }
      out.push_back(tok(K::Ident, name));
      i = j + 1;
      continue;
    }
    if (c.isDigit()) {  // a number the scanner left in the text: "12abc"
      int j = i;
      while (j < n && isIdentChar(s[j])) ++j;
      throw DbError(QStringLiteral("Unsupported token near '%1'").arg(s.mid(i, j - i)), original);
    }
    if (isIdentStart(c)) {
      int j = i + 1;
      while (j < n && isIdentChar(s[j])) ++j;
      out.push_back(tok(K::Word, s.mid(i, j - i)));
      i = j;
      continue;
    }
    if (c == QLatin1Char('@') || c == QLatin1Char('#')) {
      throw DbError(QStringLiteral("Variables and temporary tables are not supported"), original);
    }
    switch (c.unicode()) {
      case '(': out.push_back(tok(K::LParen, "(")); ++i; continue;
      case ')': out.push_back(tok(K::RParen, ")")); ++i; continue;
      case ',': out.push_back(tok(K::Comma, ",")); ++i; continue;
      case ';': out.push_back(tok(K::Semi, ";")); ++i; continue;
      case '*': out.push_back(tok(K::Star, "*")); ++i; continue;
      case '.': out.push_back(tok(K::Op, ".")); ++i; continue;
      default: break;
    }
    static const QStringList two = {"<=", ">=", "<>", "!=", "!<", "!>", "||"};
    const QString pair = s.mid(i, 2);
    if (two.contains(pair)) { out.push_back(tok(K::Op, pair)); i += 2; continue; }
    if (QStringLiteral("=<>+-/%&|^~").contains(c)) { out.push_back(tok(K::Op, QString(c))); ++i; continue; }
    throw DbError(QStringLiteral("Unsupported character '%1'").arg(c), original);
  }
  return out;
}

// Joins dotted names (DB..t, DB.dbo.fn, A.col, t.*) into single Name tokens.
std::vector<Tok> mergeNames(const std::vector<Tok>& in) {
  std::vector<Tok> out;
  const size_t n = in.size();
  for (size_t i = 0; i < n; ++i) {
    const Tok& t = in[i];
    const bool nameLike = t.kind == K::Word || t.kind == K::Ident;
    if (!nameLike || i + 1 >= n || !(in[i + 1].kind == K::Op && in[i + 1].text == QLatin1String("."))) {
      out.push_back(t);
      continue;
    }
    Tok name = tok(K::Name, QString());
    name.parts << t.text;
    name.quoted << (t.kind == K::Ident);
    size_t j = i + 1;
    while (j < n && in[j].kind == K::Op && in[j].text == QLatin1String(".")) {
      ++j;
      if (j < n && in[j].kind == K::Op && in[j].text == QLatin1String(".")) {
        name.parts << QString();  // DB..name
        name.quoted << false;
        continue;
      }
      if (j < n && (in[j].kind == K::Word || in[j].kind == K::Ident || in[j].kind == K::Star)) {
        name.parts << in[j].text;
        name.quoted << (in[j].kind == K::Ident);
        ++j;
      } else {
        break;
      }
    }
    out.push_back(name);
    i = j - 1;
  }
  return out;
}

const QSet<QString>& keywords() {
  static const QSet<QString> k = {
      "SELECT", "FROM", "WHERE", "AND", "OR", "NOT", "AS", "ON", "JOIN", "INNER", "LEFT", "RIGHT",
      "OUTER", "FULL", "CROSS", "GROUP", "BY", "ORDER", "HAVING", "UNION", "ALL", "DISTINCT", "INSERT",
      "INTO", "VALUES", "UPDATE", "SET", "DELETE", "CASE", "WHEN", "THEN", "ELSE", "END", "IS", "IN",
      "LIKE", "BETWEEN", "EXISTS", "ASC", "DESC", "LIMIT", "TOP", "ESCAPE", "COLLATE", "WITH", "CREATE",
      "TABLE", "INDEX", "DROP", "PRIMARY", "KEY", "UNIQUE", "DEFAULT", "CHECK", "REFERENCES", "EXCEPT",
      "INTERSECT", "NULL", "TRUNCATE", "OFFSET", "ANY", "SOME"};
  return k;
}

bool isKeyword(const Tok& t, const char* kw) {
  return t.kind == K::Word && t.text.compare(QLatin1String(kw), Qt::CaseInsensitive) == 0;
}
// The server's binary collations (Latin1_General_BIN, ..._BIN2): bytes compared as they are.
bool isBinaryCollation(const Tok& t) {
  if (t.kind != K::Word && t.kind != K::Raw && t.kind != K::Ident) return false;
  return t.text.endsWith(QLatin1String("_BIN"), Qt::CaseInsensitive) || t.text.endsWith(QLatin1String("_BIN2"), Qt::CaseInsensitive);
}
bool isAnyKeyword(const Tok& t) { return t.kind == K::Word && keywords().contains(t.text.toUpper()); }
bool isOp(const Tok& t, const char* op) { return t.kind == K::Op && t.text == QLatin1String(op); }

struct Context {
  QString text;
  QString defaultDb;
  const std::vector<Literal>* literals = nullptr;
  const Catalog* catalog = nullptr;
  bool ddl = false;        // every literal written into the text, nothing typed
  bool inlineAll = false;  // literals written into the text
  Dialect dialect = Dialect::Embedded;
  Translation* out = nullptr;
  // the statement's tables: by alias and by their own name (lower case), in order of appearance
  QHash<QString, QString> aliases;
  QStringList tables;

  void inlineSlot(int slot) const {
    if (slot >= 0 && out) out->inlined.push_back(slot);
  }
  // A quoted name as the engine knows it: the server made its tables and columns in lower case.
  QString ident(const QString& name) const { return quoteIdent(dialect == Dialect::Server ? name.toLower() : name); }
  // A table (or function) by its engine name, as the statement's text names it.
  QString object(const QString& engineName) const {
    return dialect == Dialect::Server ? ServerTableName(engineName) : quoteIdent(engineName);
  }
};

struct TableRef {
  QString db, name;
};

TableRef resolveTable(const Tok& t, const Context& cx) {
  if (t.kind == K::Word || t.kind == K::Ident) return {cx.defaultDb, t.text};
  const QStringList& p = t.parts;
  if (p.size() == 2 && p[0].compare(QLatin1String("dbo"), Qt::CaseInsensitive) == 0) return {cx.defaultDb, p[1]};
  if (p.size() == 3 && (p[1].isEmpty() || p[1].compare(QLatin1String("dbo"), Qt::CaseInsensitive) == 0)) {
    if (CanonicalDatabase(p[0]).isEmpty()) throw DbError(QStringLiteral("Unknown database '%1'").arg(p[0]), cx.text);
    return {p[0], p[2]};
  }
  throw DbError(QStringLiteral("Unsupported object name '%1'").arg(p.join(QLatin1Char('.'))), cx.text);
}

QString nameText(const Tok& t, const Context& cx) {
  QStringList out;
  for (int i = 0; i < t.parts.size(); ++i) {
    const QString& p = t.parts[i];
    out << ((t.quoted.value(i) || (!p.isEmpty() && p != QLatin1String("*") && !isIdentStart(p[0]))) ? cx.ident(p) : p);
  }
  return out.join(QLatin1Char('.'));
}

size_t matchParen(const std::vector<Tok>& t, size_t open, const Context& cx) {
  int depth = 0;
  for (size_t i = open; i < t.size(); ++i) {
    if (t[i].kind == K::LParen) ++depth;
    if (t[i].kind == K::RParen && --depth == 0) return i;
  }
  throw DbError(QStringLiteral("Unbalanced parentheses"), cx.text);
}

// Renames objects and rewrites the server's statement forms (TOP, DELETE without FROM, TRUNCATE,
// table hints). Column references keep the name as written for the typing pass.
std::vector<Tok> rewriteNames(const std::vector<Tok>& in, Context& cx) {
  std::vector<Tok> out;
  enum class Mode { None, From, Target };
  Mode mode = Mode::None;
  bool expectTable = false;
  std::vector<Mode> modeStack;
  // A TOP waits for the end of its SELECT. In a branch of a UNION the branch becomes a derived
  // table of its own, so that the limit is the branch's and not the whole union's.
  struct Top { int depth; QString n; size_t selectAt; bool wrapped; };
  std::vector<Top> tops;
  std::vector<bool> unionAt(1, false);  // per depth: a UNION came before
  int depth = 0;
  const size_t n = in.size();
  auto raw = [](const QString& s) { return tok(K::Raw, s); };
  auto closeTop = [&](const Top& top) {
    out.push_back(raw(QStringLiteral("LIMIT ") + top.n));
    if (top.wrapped) {
      out.push_back(raw(QStringLiteral(")")));
      out.push_back(raw(QStringLiteral("AS kv_branch")));  // a derived table must have a name on the server
    }
  };
  auto flushTop = [&](int atDepth) {
    while (!tops.empty() && tops.back().depth == atDepth) {
      closeTop(tops.back());
      tops.pop_back();
    }
  };
  auto wrapOpenTop = [&](int atDepth) {
    if (!tops.empty() && tops.back().depth == atDepth && !tops.back().wrapped) {
      out.insert(out.begin() + long(tops.back().selectAt), raw(QStringLiteral("SELECT * FROM (")));
      tops.back().wrapped = true;
    }
  };

  for (size_t i = 0; i < n; ++i) {
    const Tok& t = in[i];
    const bool nameLike = t.kind == K::Word || t.kind == K::Ident || t.kind == K::Name;
    if (expectTable && nameLike && !(t.kind == K::Word && isAnyKeyword(t))) {
      const TableRef ref = resolveTable(t, cx);
      const QString engine = EngineName(ref.db, ref.name);
      Tok table = raw(cx.object(engine));
      table.table = engine;
      out.push_back(table);
      cx.tables << engine;
      cx.aliases.insert(ref.name.toLower(), engine);
      expectTable = false;
      // table hints of the server: WITH (NOLOCK) / (NOLOCK)
      size_t j = i + 1;
      if (j < n && isKeyword(in[j], "WITH") && j + 1 < n && in[j + 1].kind == K::LParen) ++j;
      if (j + 2 < n && in[j].kind == K::LParen && isKeyword(in[j + 1], "NOLOCK") && in[j + 2].kind == K::RParen) {
        i = j + 2;
      }
      if (mode == Mode::From) {
        size_t a = i + 1;
        if (a < n && isKeyword(in[a], "AS")) ++a;
        const bool hasAlias = a < n && (in[a].kind == K::Ident || (in[a].kind == K::Word && !isAnyKeyword(in[a])));
        if (hasAlias) cx.aliases.insert(in[a].text.toLower(), engine);
        else out.push_back(raw(QStringLiteral("AS ") + cx.ident(ref.name)));
      }
      continue;
    }
    switch (t.kind) {
      case K::Word: {
        const QString up = t.text.toUpper();
        if (up == QLatin1String("FROM")) {
          const bool afterDelete = !out.empty() && out.back().kind == K::Word &&
                                   out.back().text.compare(QLatin1String("DELETE"), Qt::CaseInsensitive) == 0;
          mode = afterDelete ? Mode::Target : Mode::From;
          expectTable = true;
          out.push_back(t);
        } else if (up == QLatin1String("JOIN")) {
          mode = Mode::From;
          expectTable = true;
          out.push_back(t);
        } else if (up == QLatin1String("CROSS") && i + 1 < n && isKeyword(in[i + 1], "APPLY")) {
          // A derived table run once for each row before it, which the server cannot join any
          // other way: what forces a walk whatever the planner guesses. The file engine has no such
          // join; its statements force their order with CROSS JOIN instead.
          if (cx.dialect != Dialect::Server) throw DbError(QStringLiteral("Unsupported construct 'CROSS APPLY'"), cx.text);
          out.push_back(raw(QStringLiteral("CROSS JOIN LATERAL")));
          ++i;
          mode = Mode::From;
          expectTable = true;
        } else if (up == QLatin1String("UPDATE") || up == QLatin1String("INTO")) {
          mode = Mode::Target;
          expectTable = true;
          out.push_back(t);
        } else if (up == QLatin1String("DELETE")) {
          out.push_back(t);
          if (!(i + 1 < n && isKeyword(in[i + 1], "FROM"))) {
            out.push_back(tok(K::Word, QStringLiteral("FROM")));
            mode = Mode::Target;
            expectTable = true;
          }
        } else if (up == QLatin1String("INSERT")) {
          out.push_back(t);
          if (!(i + 1 < n && isKeyword(in[i + 1], "INTO"))) {
            out.push_back(tok(K::Word, QStringLiteral("INTO")));
            mode = Mode::Target;
            expectTable = true;
          }
        } else if (up == QLatin1String("TRUNCATE") && i + 1 < n && isKeyword(in[i + 1], "TABLE")) {
          out.push_back(raw(QStringLiteral("DELETE FROM")));
          ++i;
          mode = Mode::Target;
          expectTable = true;
        } else if (up == QLatin1String("SELECT")) {
          const size_t selectAt = out.size();
          out.push_back(t);
          size_t j = i + 1;
          if (j < n && (isKeyword(in[j], "DISTINCT") || isKeyword(in[j], "ALL"))) out.push_back(in[j++]);
          if (j < n && isKeyword(in[j], "TOP")) {
            // TOP n or TOP (n)
            size_t k = j + 1;
            const bool paren = k < n && in[k].kind == K::LParen;
            if (paren) ++k;
            if (k >= n || in[k].kind != K::Number || (paren && !(k + 1 < n && in[k + 1].kind == K::RParen)) ||
                (k + 1 + (paren ? 1 : 0) < n && isKeyword(in[k + 1 + (paren ? 1 : 0)], "PERCENT"))) {
              throw DbError(QStringLiteral("Unsupported TOP clause"), cx.text);
            }
            cx.inlineSlot(in[k].slot);
            const bool wrap = unionAt[size_t(depth)];
            if (wrap) out.insert(out.begin() + long(selectAt), raw(QStringLiteral("SELECT * FROM (")));
            tops.push_back({depth, in[k].text, selectAt, wrap});
            j = k + 1 + (paren ? 1 : 0);
          }
          i = j - 1;
        } else if (up == QLatin1String("UNION") || up == QLatin1String("EXCEPT") || up == QLatin1String("INTERSECT")) {
          // the branch before ends here: its TOP is its own
          wrapOpenTop(depth);
          flushTop(depth);
          unionAt[size_t(depth)] = true;
          mode = Mode::None;
          expectTable = false;
          out.push_back(t);
        } else if (up == QLatin1String("ORDER") && unionAt[size_t(depth)]) {
          // the ORDER BY of a union sorts the whole union; a TOP of the last branch ends before it
          if (!tops.empty() && tops.back().depth == depth && tops.back().wrapped) flushTop(depth);
          mode = Mode::None;
          expectTable = false;
          out.push_back(t);
        } else if (up == QLatin1String("WHERE") || up == QLatin1String("ON") || up == QLatin1String("SET") ||
                   up == QLatin1String("GROUP") || up == QLatin1String("ORDER") || up == QLatin1String("VALUES") ||
                   up == QLatin1String("HAVING")) {
          mode = Mode::None;
          expectTable = false;
          out.push_back(t);
        } else if (up == QLatin1String("NOLOCK") || up == QLatin1String("EXEC") || up == QLatin1String("EXECUTE") ||
                   up == QLatin1String("DECLARE") || up == QLatin1String("PERCENT")) {
          throw DbError(QStringLiteral("Unsupported construct '%1'").arg(t.text), cx.text);
        } else {
          out.push_back(t);
        }
        break;
      }
      case K::Name: {
        const QStringList& p = t.parts;
        const bool fnCall = i + 1 < n && in[i + 1].kind == K::LParen;
        const bool dbObject = p.size() >= 3 && (p[1].isEmpty() || p[1].compare(QLatin1String("dbo"), Qt::CaseInsensitive) == 0);
        const bool dboObject = p.size() == 2 && p[0].compare(QLatin1String("dbo"), Qt::CaseInsensitive) == 0;
        if (dbObject && p.size() > 3) {
          // DB..table.column: the table is known by its own name in the statement
          Tok rest = tok(K::Name, QString());
          rest.parts = p.mid(2);
          rest.quoted = t.quoted.mid(2);
          Tok column = raw(nameText(rest, cx));
          column.ref = rest.parts;
          out.push_back(column);
        } else if (dbObject || (dboObject && fnCall)) {
          const TableRef ref = resolveTable(t, cx);
          Tok object = raw(cx.object(EngineName(ref.db, ref.name)));
          // CREATE INDEX ... ON table: the index's table, for what the server makes beside it
          if (!out.empty() && isKeyword(out.back(), "ON")) object.table = EngineName(ref.db, ref.name);
          out.push_back(object);
        } else if (p.contains(QString())) {
          throw DbError(QStringLiteral("Unsupported object name '%1'").arg(p.join(QLatin1Char('.'))), cx.text);
        } else {
          Tok column = raw(nameText(t, cx));
          column.ref = p;
          out.push_back(column);
        }
        break;
      }
      case K::Ident: {
        Tok column = raw(cx.ident(t.text));
        column.ref = QStringList{t.text};
        out.push_back(column);
        break;
      }
      case K::LParen:
        ++depth;
        if (unionAt.size() <= size_t(depth)) unionAt.resize(size_t(depth) + 1, false);
        unionAt[size_t(depth)] = false;
        modeStack.push_back(mode);
        mode = Mode::None;
        if (expectTable) expectTable = false;  // a derived table
        out.push_back(t);
        break;
      case K::RParen:
        flushTop(depth);
        --depth;
        if (!modeStack.empty()) { mode = modeStack.back(); modeStack.pop_back(); }
        out.push_back(t);
        break;
      case K::Comma:
        if (mode == Mode::From) expectTable = true;
        out.push_back(t);
        break;
      default:
        out.push_back(t);
        break;
    }
  }
  flushTop(0);
  if (depth != 0) throw DbError(QStringLiteral("Unbalanced parentheses"), cx.text);
  return out;
}

// ---- typing: every expression gets the server's type, and the SQL that computes it as the
// server would.

struct Expr {
  QString sql;
  SqlType type;
  int bareSlot = -1;  // the expression is just this literal
};

// Where the result columns of a SELECT go: their types are noted, and in an INSERT ... SELECT each
// is converted to its target column.
struct SelectList {
  std::vector<SqlType> items;
  bool star = false;
  const std::vector<const ColumnInfo*>* targets = nullptr;
  QString targetTable;
};

// A value after THEN or ELSE: its type, and where its text sits among the parts of the CASE.
struct CaseResult {
  Expr value;
  int part = -1;
};

struct RangeOpts {
  const SqlType* relateAll = nullptr;  // IN (...): each item meets this type
  std::vector<CaseResult>* results = nullptr;  // CASE: the values after THEN and ELSE
  SelectList* select = nullptr;
  QString updateTable;  // UPDATE ... SET: the target table
};

// The server's name of the type a value of `type` has ("" when the server may choose).
QString ServerTypeName(const SqlType& type) {
  switch (type.kind) {
    case SqlType::Text: return QStringLiteral("varchar");
    case SqlType::Bit: return QStringLiteral("smallint");
    case SqlType::Int: return QStringLiteral("int");
    case SqlType::BigInt: return QStringLiteral("bigint");
    case SqlType::Money: case SqlType::Decimal: return QStringLiteral("numeric");
    case SqlType::Float: return QStringLiteral("float8");
    case SqlType::Date: return QStringLiteral("timestamp");
    default: return QString();
  }
}

// `sql`, a text the server functions hand back, as a value of `type` on the server.
QString ServerValueOf(const QString& sql, const SqlType& type) {
  const QString cast = ServerTypeName(type);
  if (cast.isEmpty()) return sql;
  return QLatin1Char('(') + sql + QStringLiteral(")::") + cast + (type.isText() ? QStringLiteral(" COLLATE tsql") : QString());
}

bool startsPrimary(const std::vector<Tok>& t, size_t i, size_t e) {
  if (i >= e) return false;
  const Tok& x = t[i];
  switch (x.kind) {
    case K::Raw: return !x.text.startsWith(QLatin1String("LIMIT")) && x.text != QLatin1String(")") &&
                        !x.text.startsWith(QLatin1String("SELECT * FROM (")) && !x.text.startsWith(QLatin1String("AS ")) &&
                        !x.text.startsWith(QLatin1String("DELETE FROM"));
    case K::String: case K::Number: case K::LParen: case K::Ident: return true;
    case K::Word: return isKeyword(x, "CASE") || isKeyword(x, "NULL") || !isAnyKeyword(x) ||
                         ((isKeyword(x, "LEFT") || isKeyword(x, "RIGHT")) && i + 1 < e && t[i + 1].kind == K::LParen);
    case K::Op: return (x.text == QLatin1String("-") || x.text == QLatin1String("+") || x.text == QLatin1String("~")) &&
                       startsPrimary(t, i + 1, e);
    default: return false;
  }
}

bool isComparison(const Tok& t) {
  if (t.kind != K::Op) return false;
  static const QSet<QString> ops = {"=", "<>", "!=", "<", ">", "<=", ">=", "!<", "!>"};
  return ops.contains(t.text);
}

// Whether a value of `src` must pass the server's conversion on its way into a column of `dst`.
bool needsStore(const SqlType& src, const SqlType& dst) {
  if (src.kind == SqlType::Null || !dst.known()) return false;
  switch (dst.kind) {
    case SqlType::Text:
      if (src.kind != SqlType::Text) return src.known() || dst.length >= 0;
      return dst.length >= 0 && (src.length < 0 || src.length > dst.length);
    case SqlType::Int: return !(src.kind == SqlType::Int || src.kind == SqlType::Bit);
    case SqlType::BigInt: return !src.isInteger();
    case SqlType::Bit: return src.kind != SqlType::Bit;
    // Money sums and products (and big whole numbers) may lie past the money range: checked on
    // the way in, so the file refuses them as the server does, in the same words.
    case SqlType::Money: return !(src.kind == SqlType::Int || src.kind == SqlType::Bit);
    case SqlType::Decimal: return !(src.isInteger() || (src.isExactDecimal() && src.decimalScale() <= dst.scale));
    case SqlType::Float: return !src.isNumeric();
    case SqlType::Date: return src.kind != SqlType::Date;
    default: return false;
  }
}

class Typer {
 public:
  Typer(const std::vector<Tok>& t, Context& cx) : t_(t), cx_(cx) {}

  // The whole statement; its result columns' types go to `columns`.
  QString statement(std::vector<SqlType>* columns) {
    const size_t e = t_.size();
    SelectList select;
    QString sql;
    if (!t_.empty() && isKeyword(t_[0], "INSERT")) {
      sql = insert(select);
    } else if (!t_.empty() && isKeyword(t_[0], "UPDATE")) {
      RangeOpts o;
      for (const Tok& x : t_) if (!x.table.isEmpty()) { o.updateTable = x.table; break; }
      sql = range(0, e, o);
    } else {
      RangeOpts o;
      o.select = &select;
      sql = range(0, e, o);
    }
    if (columns && !select.star && !typingOff()) *columns = select.items;
    try {
      return finishInline(sql);
    } catch (const DbError& e) {
      throw DbError(e.message, cx_.text);
    }
  }

 private:
  const std::vector<Tok>& t_;
  Context& cx_;
  QSet<int> trimmed_;     // text literals compared: their trailing blanks do not count
  QSet<int> uncollated_;  // LIKE patterns and escapes

  bool typingOff() const { return cx_.ddl || cx_.inlineAll || !cx_.catalog; }

  const Literal& literal(int slot) const { return (*cx_.literals)[size_t(slot)]; }

  void convertSlot(int slot, const SqlType& target, Fit fit, const ColumnName& where = {}) {
    if (slot < 0 || typingOff() || !target.known()) return;
    ParamConversion& c = cx_.out->conversions[size_t(slot)];
    c.active = true;
    c.target = target;
    c.fit = fit;
    c.where = where;
  }

  const TableInfo* tableInfo(const QString& engine) const { return cx_.catalog ? cx_.catalog->table(engine) : nullptr; }

  SqlType columnType(const QStringList& ref) const {
    if (typingOff() || ref.isEmpty()) return SqlType();
    if (ref.size() == 1) {
      for (const QString& table : cx_.tables) {
        if (const TableInfo* info = tableInfo(table))
          if (const ColumnInfo* c = info->column(ref[0])) return c->type;
      }
      return SqlType();
    }
    const QString table = cx_.aliases.value(ref[ref.size() - 2].toLower());
    if (table.isEmpty()) return SqlType();
    const TableInfo* info = tableInfo(table);
    const ColumnInfo* c = info ? info->column(ref.last()) : nullptr;
    return c ? c->type : SqlType();
  }

  // A date column meeting a text literal: the literal is a date, converted once as it is bound.
  void relate(const SqlType& a, const Expr& b) {
    if (a.kind == SqlType::Date && b.bareSlot >= 0 && literal(b.bareSlot).kind == Literal::String)
      convertSlot(b.bareSlot, a, Fit::Cut);
    if (cx_.dialect != Dialect::Server || b.bareSlot < 0 || typingOff()) return;
    // The server refuses a text meeting a number before it runs: a text literal becomes the
    // number, a number literal meeting a text column the column's text (as the file compares it).
    const Literal::Kind kind = literal(b.bareSlot).kind;
    if (a.isNumeric() && kind == Literal::String) convertSlot(b.bareSlot, a, Fit::Cut);
    else if (a.isText() && kind != Literal::String) convertSlot(b.bareSlot, SqlType::text(), Fit::Cut);
    // trailing blanks do not count in a comparison; stored texts are right-trimmed already
    if (a.isText() || a.kind == SqlType::Unknown) trimmed_.insert(b.bareSlot);
  }
  void relateBoth(const Expr& a, const Expr& b) { relate(a.type, b); relate(b.type, a); }

  // A text column without a length on the server (text, ntext) keeps the blanks it was given (see
  // serverCreateTable); in a comparison they do not count, as in every other text.
  bool keepsBlanks(const SqlType& type) const {
    return cx_.dialect == Dialect::Server && !typingOff() && type.isText() && type.length < 0;
  }
  static QString rtrimmed(const QString& sql) { return QStringLiteral("rtrim(") + sql + QStringLiteral(", ' ')"); }

  QString literalSql(const Tok& x) {
    if (cx_.ddl || cx_.inlineAll) {
      if (x.kind == K::String) return sqlString(x.text) + (cx_.ddl ? QString() : QStringLiteral(" COLLATE TSQL"));
      return x.text;
    }
    if (x.kind == K::String && x.text.isEmpty()) {
      // written into the text once its conversion is known (see finishInline)
      cx_.inlineSlot(x.slot);
      return QChar(kMarker) + QString::number(x.slot) + QChar(kMarkerEnd);
    }
    // The server types each parameter before it runs: the type waits for the literal's conversion,
    // which the rest of the statement may still decide (see finishInline).
    if (cx_.dialect == Dialect::Server) return QChar(kMarker) + QLatin1Char('p') + QString::number(x.slot) + QChar(kMarkerEnd);
    const QString p = QLatin1Char('?') + QString::number(x.slot + 1);
    // literals compare the way the hospital's server compares texts
    return x.kind == K::String ? p + QStringLiteral(" COLLATE TSQL") : p;
  }

  // A parameter of the server's text, cast to the type its value is bound as.
  QString serverParameter(int slot) const {
    const ParamConversion& c = cx_.out->conversions[size_t(slot)];
    const SqlType type = c.active ? c.target : LiteralType(literal(slot));
    const QString p = QLatin1Char('?') + QString::number(slot + 1);
    if (type.isText() && trimmed_.contains(slot)) return QStringLiteral("(rtrim(") + p + QStringLiteral("::varchar, ' ') COLLATE tsql)");
    if (type.isText() && uncollated_.contains(slot)) return QLatin1Char('(') + p + QStringLiteral("::varchar)");
    if (type.isText()) return QLatin1Char('(') + p + QStringLiteral("::varchar COLLATE tsql)");
    const QString cast = ServerTypeName(type);
    return cast.isEmpty() ? p : QLatin1Char('(') + p + QStringLiteral("::") + cast + QLatin1Char(')');
  }

  // The empty texts written into the statement, converted where their place asks for it.
  QString finishInline(QString sql) {
    int at = 0;
    while ((at = sql.indexOf(QChar(kMarker), at)) >= 0) {
      const int end = sql.indexOf(QChar(kMarkerEnd), at);
      if (sql[at + 1] == QLatin1Char('p')) {
        const QString p = serverParameter(sql.mid(at + 2, end - at - 2).toInt());
        sql.replace(at, end - at + 1, p);
        at += p.size();
        continue;
      }
      const int slot = sql.mid(at + 1, end - at - 1).toInt();
      QVariant v = QString();
      const ParamConversion& c = cx_.out->conversions[size_t(slot)];
      if (c.active) v = ConvertTo(v, SqlType::text(0), c.target, c.fit, c.fit == Fit::Store ? &c.where : nullptr);
      QString text;
      if (v.isNull()) text = QStringLiteral("NULL");
      else if (v.typeId() == QMetaType::QString) text = sqlString(v.toString()) + QStringLiteral(" COLLATE TSQL");
      else if (v.typeId() == QMetaType::Double) text = QString::number(v.toDouble(), 'g', 17);
      else text = QString::number(v.toLongLong());
      // the server types the value as the place it was converted for
      if (cx_.dialect == Dialect::Server && !v.isNull())
        text = ServerValueOf(v.typeId() == QMetaType::QString ? sqlString(v.toString()) : text, c.active ? c.target : SqlType::text());
      sql.replace(at, end - at + 1, text);
      at += text.size();
    }
    return sql;
  }

  QString inlineLiteral(const Tok& x) {
    cx_.inlineSlot(x.slot);
    return x.kind == K::String ? sqlString(x.text) : x.text;
  }

  QString tokText(const Tok& x) const {
    switch (x.kind) {
      case K::Ident: return cx_.ident(x.text);
      case K::Name: return nameText(x, cx_);
      case K::String: return sqlString(x.text);
      default: return x.text;
    }
  }

  Expr store(const Expr& ex, const ColumnInfo* column, const QString& table) {
    if (!column || typingOff()) return ex;
    const ColumnName where{table, column->name};
    if (ex.bareSlot >= 0) {
      convertSlot(ex.bareSlot, column->type, Fit::Store, where);
      return ex;
    }
    if (!needsStore(ex.type, column->type)) return ex;
    Expr out = ex;
    out.sql = QStringLiteral("tsql_store(%1, '%2', '%3', '%4', '%5')")
                  .arg(ex.sql, column->type.name(), ex.type.name(), table, QString(column->name).replace(QLatin1Char('\''), QLatin1String("''")));
    out.type = column->type;
    if (cx_.dialect == Dialect::Server) out.sql = ServerValueOf(out.sql, out.type);
    return out;
  }

  // INSERT INTO t [(columns)] VALUES (...), (...) | SELECT ...: every value converted to its column.
  QString insert(SelectList& select) {
    const size_t e = t_.size();
    size_t at = 0;
    while (at < e && t_[at].table.isEmpty()) ++at;
    if (at >= e) return range(0, e, {});
    const QString table = t_[at].table;
    const TableInfo* info = tableInfo(table);
    std::vector<const ColumnInfo*> targets;
    size_t j = at + 1;
    if (j < e && t_[j].kind == K::LParen) {
      const size_t close = matchParen(t_, j, cx_);
      for (size_t k = j + 1; k < close; ++k) {
        if (t_[k].kind == K::Comma) continue;
        const QString name = t_[k].ref.isEmpty() ? t_[k].text : t_[k].ref.last();
        targets.push_back(info ? info->column(name) : nullptr);
      }
      j = close + 1;
    } else if (info) {
      for (const ColumnInfo& c : info->columns) targets.push_back(&c);
    }
    QString head;
    for (size_t k = 0; k < j; ++k) head += tokText(t_[k]) + QLatin1Char(' ');
    if (j < e && isKeyword(t_[j], "VALUES")) {
      QString sql = head + QStringLiteral("VALUES ");
      size_t k = j + 1;
      while (k < e) {
        if (t_[k].kind == K::Comma) { sql += QStringLiteral(", "); ++k; continue; }
        if (t_[k].kind != K::LParen) { sql += range(k, e, {}); break; }
        const size_t close = matchParen(t_, k, cx_);
        QStringList values;
        size_t b = k + 1;
        size_t index = 0;
        for (size_t m = k + 1; m <= close; ++m) {
          int d = 0;
          for (; m < close; ++m) {
            if (t_[m].kind == K::LParen) ++d;
            if (t_[m].kind == K::RParen) --d;
            if (t_[m].kind == K::Comma && d == 0) break;
          }
          const Expr ex = expression(b, m);
          values << store(ex, index < targets.size() ? targets[index] : nullptr, table).sql;
          ++index;
          b = m + 1;
        }
        sql += QLatin1Char('(') + values.join(QStringLiteral(", ")) + QLatin1Char(')');
        k = close + 1;
      }
      return sql;
    }
    RangeOpts o;
    select.targets = &targets;
    select.targetTable = table;
    o.select = &select;
    const QString rest = range(j, e, o);
    select.targets = nullptr;
    return head + rest;
  }

  // One whole expression over [b, e); what is not an expression is passed through untyped.
  Expr expression(size_t b, size_t e) {
    if (b >= e) return {};
    if (!startsPrimary(t_, b, e)) return {range(b, e, {}), SqlType(), -1};
    size_t i = b;
    Expr ex = additive(i, e);
    if (i == e) return ex;
    // (x LIKE p OR ...): the server's LIKE is a function of both sides
    const bool negated = i + 1 < e && isKeyword(t_[i], "NOT") && isKeyword(t_[i + 1], "LIKE");
    if (cx_.dialect == Dialect::Server && (negated || isKeyword(t_[i], "LIKE")) && startsPrimary(t_, i + 1 + (negated ? 1 : 0), e)) {
      if (negated) ++i;
      const QString like = (negated ? QStringLiteral("NOT ") : QString()) + serverLike(ex.sql, i, e).first;
      return {i == e ? like : like + QLatin1Char(' ') + range(i, e, {}), SqlType(), -1};
    }
    return {ex.sql + QLatin1Char(' ') + range(i, e, {}), SqlType(), -1};
  }

  std::vector<std::pair<size_t, size_t>> splitArgs(size_t open, size_t close) const {
    std::vector<std::pair<size_t, size_t>> args;
    if (open + 1 == close) return args;
    size_t b = open + 1;
    int d = 0;
    for (size_t m = open + 1; m < close; ++m) {
      if (t_[m].kind == K::LParen) ++d;
      if (t_[m].kind == K::RParen) --d;
      if (t_[m].kind == K::Comma && d == 0) { args.push_back({b, m}); b = m + 1; }
    }
    args.push_back({b, close});
    return args;
  }

  QString range(size_t b, size_t e, const RangeOpts& o) { return rangeParts(b, e, o).join(QLatin1Char(' ')); }

  QStringList rangeParts(size_t b, size_t e, const RangeOpts& o) {
    QStringList out;
    Expr last;
    bool lastIsExpr = false, lastIsColumn = false;
    enum class Rel { None, Compare, Between1, Between2 } rel = Rel::None;
    Expr relLeft;
    int lastPart = -1, relLeftPart = -1;  // where the last expression and the compared one sit in `out`
    bool afterResult = false;
    bool lastKeepsBlanks = false;
    bool inSelect = false, selectSeen = false, itemTyped = false;
    size_t item = 0;
    bool inOrderBy = false;
    bool inSet = false;
    size_t i = b;
    while (i < e) {
      const Tok& x = t_[i];
      // ORDER BY 2 / GROUP BY 1: a column's position, not a value
      if (inOrderBy && x.kind == K::Number && i > b && (isKeyword(t_[i - 1], "BY") || t_[i - 1].kind == K::Comma)) {
        const bool alone = i + 1 >= e || t_[i + 1].kind == K::Comma || isKeyword(t_[i + 1], "ASC") ||
                           isKeyword(t_[i + 1], "DESC") || t_[i + 1].kind == K::Raw || t_[i + 1].kind == K::RParen;
        if (alone) {
          out << inlineLiteral(x);
          ++i;
          lastIsExpr = false;
          continue;
        }
      }
      // UPDATE ... SET column = value: the value converted to its column
      if (inSet && (x.kind == K::Word || x.kind == K::Raw) && i + 2 < e && isOp(t_[i + 1], "=") && startsPrimary(t_, i + 2, e)) {
        const QString name = x.ref.isEmpty() ? x.text : x.ref.last();
        const TableInfo* info = tableInfo(o.updateTable);
        size_t k = i + 2;
        const Expr value = additive(k, e);
        out << tokText(x) << QStringLiteral("=") << store(value, info ? info->column(name) : nullptr, o.updateTable).sql;
        i = k;
        lastIsExpr = false;
        continue;
      }
      if (startsPrimary(t_, i, e)) {
        const size_t start = i;
        Expr ex = additive(i, e);
        lastIsColumn = i == start + 1 && (t_[start].kind == K::Word || t_[start].kind == K::Raw) && ex.type.isText();
        lastKeepsBlanks = lastIsColumn && keepsBlanks(ex.type);
        if (rel == Rel::Compare && lastKeepsBlanks) ex.sql = rtrimmed(ex.sql);
        if (rel != Rel::None) {
          // a date meeting a text: the text is read as a date, whichever side it stands on
          ex = dateFromText(ex, relLeft.type);
          if (relLeftPart >= 0) {
            const Expr left = dateFromText(relLeft, ex.type);
            out[relLeftPart] = left.sql;
            relLeft = left;
          }
        }
        if (rel == Rel::Compare || rel == Rel::Between2) { relateBoth(relLeft, ex); rel = Rel::None; }
        else if (rel == Rel::Between1) relateBoth(relLeft, ex);
        if (o.relateAll) {
          ex = dateFromText(ex, *o.relateAll);
          relate(*o.relateAll, ex);
        }
        if (afterResult && o.results) o.results->push_back({ex, int(out.size())});
        afterResult = false;
        if (inSelect && !itemTyped) {
          itemTyped = true;
          if (o.select->targets) {
            const auto& targets = *o.select->targets;
            ex = store(ex, item < targets.size() ? targets[item] : nullptr, o.select->targetTable);
          }
          o.select->items.push_back(ex.type);
        }
        out << ex.sql;
        last = ex;
        lastPart = int(out.size()) - 1;
        lastIsExpr = true;
        continue;
      }
      if (isKeyword(x, "LIKE") && lastIsExpr && lastIsColumn && !isKeyword(t_[i - 1], "NOT") && startsPrimary(t_, i + 1, e)) {
        out.last() = likeWithRange(last.sql, i, e);
        lastIsExpr = false;
        continue;
      }
      if (isKeyword(x, "LIKE") && lastIsExpr && cx_.dialect == Dialect::Server && startsPrimary(t_, i + 1, e)) {
        const bool negated = isKeyword(t_[i - 1], "NOT");
        if (negated) out.removeLast();
        out.last() = (negated ? QStringLiteral("NOT ") : QString()) + serverLike(last.sql, i, e).first;
        lastIsExpr = false;
        continue;
      }
      if (isComparison(x) && lastIsExpr) {
        rel = Rel::Compare;
        if (lastKeepsBlanks) out.last() = last.sql = rtrimmed(out.last());
        relLeft = last;
        relLeftPart = lastPart;
      } else if (isKeyword(x, "BETWEEN") && lastIsExpr) {
        rel = Rel::Between1;
        relLeft = last;
        relLeftPart = lastPart;
      } else if (isKeyword(x, "AND") && rel == Rel::Between1) {
        rel = Rel::Between2;
      } else if (isKeyword(x, "IN") && lastIsExpr && i + 1 < e && t_[i + 1].kind == K::LParen &&
                 !(i + 2 < e && isKeyword(t_[i + 2], "SELECT"))) {
        const size_t close = matchParen(t_, i + 1, cx_);
        RangeOpts list;
        const SqlType left = last.type;
        list.relateAll = &left;
        out << QStringLiteral("IN (") + range(i + 2, close, list) + QLatin1Char(')');
        i = close + 1;
        lastIsExpr = false;
        continue;
      }
      // A key compared byte for byte (COLLATE Latin1_General_BIN): the server hashes and probes it
      // without its case-blind collation. Keys the program copies from one table to another are
      // the same bytes in both.
      if (isKeyword(x, "COLLATE") && i + 1 < e && isBinaryCollation(t_[i + 1])) {
        out << (cx_.dialect == Dialect::Server ? QStringLiteral("COLLATE \"C\"") : QStringLiteral("COLLATE BINARY"));
        i += 2;
        continue;
      }
      if (isKeyword(x, "THEN") || isKeyword(x, "ELSE")) afterResult = true;
      if (isKeyword(x, "SET") && !o.updateTable.isEmpty()) inSet = true;
      if (isKeyword(x, "FROM") || isKeyword(x, "WHERE")) inSet = false;
      if (isKeyword(x, "BY") && i > b && (isKeyword(t_[i - 1], "ORDER") || isKeyword(t_[i - 1], "GROUP"))) inOrderBy = true;
      if (isKeyword(x, "HAVING") || isKeyword(x, "UNION") || isKeyword(x, "EXCEPT") || isKeyword(x, "INTERSECT")) inOrderBy = false;
      if (o.select) {
        if (isKeyword(x, "SELECT") && !selectSeen) { inSelect = true; selectSeen = true; itemTyped = false; }
        else if (inSelect && (isKeyword(x, "FROM") || isKeyword(x, "WHERE") || isKeyword(x, "UNION") || isKeyword(x, "INTO") ||
                              isKeyword(x, "GROUP") || isKeyword(x, "ORDER"))) inSelect = false;
        else if (inSelect && x.kind == K::Comma) { ++item; itemTyped = false; }
        else if (inSelect && !itemTyped && x.kind == K::Star) { o.select->star = true; itemTyped = true; }
        else if (inSelect && !itemTyped && x.kind == K::Raw && x.text.endsWith(QLatin1String(".*"))) { o.select->star = true; itemTyped = true; }
      }
      if (!isKeyword(x, "NOT")) lastIsExpr = false;
      out << (x.kind == K::String || x.kind == K::Number ? literalSql(x) : tokText(x));
      ++i;
    }
    return out;
  }

  // `column LIKE pattern` at t_[i] (LIKE), also bounded by the slice of the column's order that
  // can match, so that an index on the column serves a search by a name's first letters.
  // `value LIKE pattern [ESCAPE e]` on the server, from t_[i] (LIKE): the match, and the arguments
  // the bounds take. The server refuses LIKE on its case-blind texts.
  std::pair<QString, QString> serverLike(const QString& value, size_t& i, size_t e) {
    // a pattern is no text compared: it takes no collation of its own
    auto argument = [&]() {
      const Expr x = additive(i, e);
      if (x.bareSlot >= 0) uncollated_.insert(x.bareSlot);
      return x.sql;
    };
    ++i;
    const QString pattern = argument();
    QString escape;
    if (i + 1 < e && isKeyword(t_[i], "ESCAPE") && startsPrimary(t_, i + 1, e)) {
      ++i;
      escape = argument();
    }
    const QString args = escape.isEmpty() ? pattern : pattern + QStringLiteral(", ") + escape;
    // a class's regular expression as a sub-select of the pattern alone: worked out once a
    // statement, never once a row (twice, as the match reads it twice)
    const QString regex =
        QStringLiteral("(SELECT tsql_like_regex(%1, %2))").arg(pattern, escape.isEmpty() ? QStringLiteral("NULL") : escape);
    return {QStringLiteral("tsql_like_of(%1, %2, %3, %3)").arg(value, args, regex), args};
  }

  QString likeWithRange(const QString& column, size_t& i, size_t e) {
    if (cx_.dialect == Dialect::Server) {
      const auto [like, args] = serverLike(column, i, e);
      if (args.contains(QLatin1String("SELECT"), Qt::CaseInsensitive)) return like;
      // the slice of the column's own index that can match, which also gives the rows in the
      // column's order; one range only, so that the planner counts a name's first letters once
      // (two ranges over the same names, each counted as if independent, made a common surname
      // look rare and its plans read it whole)
      return QStringLiteral("(%1 AND %2 >= tsql_like_from(%3) COLLATE tsql AND %2 < tsql_like_upto(%3) COLLATE tsql)").arg(like, column, args);
    }
    ++i;
    const QString pattern = additive(i, e).sql;
    QString escape;
    if (i + 1 < e && isKeyword(t_[i], "ESCAPE") && startsPrimary(t_, i + 1, e)) {
      ++i;
      escape = additive(i, e).sql;
    }
    const QString like = column + QStringLiteral(" LIKE ") + pattern + (escape.isEmpty() ? QString() : QStringLiteral(" ESCAPE ") + escape);
    if (pattern.contains(QLatin1String("SELECT"), Qt::CaseInsensitive) || escape.contains(QLatin1String("SELECT"), Qt::CaseInsensitive))
      return like;
    const QString args = escape.isEmpty() ? pattern : pattern + QStringLiteral(", ") + escape;
    return QStringLiteral("(%1 AND %2 >= tsql_like_from(%3) AND %2 < tsql_like_upto(%3))").arg(like, column, args);
  }

  // A text meeting a number in arithmetic takes that number's type first, as the server converts
  // it by type precedence: '1.5' + 1 fails as an int, '7' / 2 is 3.
  Expr numberFromText(const Expr& x, const SqlType& other) {
    if (!x.type.isText() || !other.isNumeric()) return x;
    const SqlType target = other.kind == SqlType::Bit ? SqlType::of(SqlType::Int) : other;
    return convertCall(target, target.name(), x, QStringLiteral("NULL"));
  }

  Expr combine(const QString& op, const Expr& left, const Expr& right) {
    const Expr a = numberFromText(left, right.type), b = numberFromText(right, left.type);
    const char o = op[0].toLatin1();
    Expr r;
    r.type = ArithmeticType(o, a.type, b.type);
    const bool numeric = (a.type.isNumeric() || a.type.kind == SqlType::Null) && (b.type.isNumeric() || b.type.kind == SqlType::Null);
    const bool exact = numeric && r.type.isExactDecimal();
    const QString scales = QStringLiteral(", %1, %2, %3").arg(QString::number(a.type.decimalScale()), QString::number(b.type.decimalScale()), QString::number(r.type.decimalScale()));
    auto fn = [&](const char* name) { return QStringLiteral("%1(%2, %3%4)").arg(QLatin1String(name), a.sql, b.sql, scales); };
    switch (o) {
      case '+':
        if (a.type.isText() && b.type.isText()) r.sql = QStringLiteral("(%1 || %2)").arg(a.sql, b.sql);
        else if (exact) r.sql = fn("tsql_dadd");
        else if (numeric) r.sql = QStringLiteral("(%1 + %2)").arg(a.sql, b.sql);
        else { r.sql = QStringLiteral("tsql_plus(%1, %2)").arg(a.sql, b.sql); if (!a.type.known() || !b.type.known()) r.type = SqlType(); }
        break;
      case '-':
        if (exact) r.sql = fn("tsql_dsub");
        else if (a.type.kind == SqlType::Date || b.type.kind == SqlType::Date) r.sql = QStringLiteral("tsql_minus(%1, %2)").arg(a.sql, b.sql);
        else r.sql = QStringLiteral("(%1 - %2)").arg(a.sql, b.sql);
        break;
      case '*':
        r.sql = exact ? fn("tsql_dmul") : QStringLiteral("(%1 * %2)").arg(a.sql, b.sql);
        break;
      case '/':
        if (exact) r.sql = fn("tsql_ddiv");
        else if (numeric) r.sql = QStringLiteral("(%1 / tsql_nz(%2))").arg(a.sql, b.sql);
        else r.sql = QStringLiteral("tsql_div(%1, %2)").arg(a.sql, b.sql);
        break;
      default:
        r.sql = QStringLiteral("(%1 %2 tsql_nz(%3))").arg(a.sql, op, b.sql);
        break;
    }
    if (exact && r.type.kind == SqlType::Money) r.sql = moneyRange(r.sql);
    return r;
  }

  // Money worked out past the money range fails as the server's money does, on both engines.
  static QString moneyRange(const QString& sql) { return QStringLiteral("tsql_money(%1)").arg(sql); }

  // Operators of one precedence, left to right: + and - over terms, * / % over primaries.
  template <class Operand>
  Expr chain(size_t& i, size_t e, bool (*isChainOp)(const Tok&), Operand operand) {
    Expr x = operand(i, e);
    while (i < e && isChainOp(t_[i]) && startsPrimary(t_, i + 1, e)) {
      const QString op = t_[i].text;
      ++i;
      x = combine(op, x, operand(i, e));
    }
    return x;
  }

  static bool isAdditive(const Tok& t) { return isOp(t, "+") || isOp(t, "-"); }
  static bool isMultiplicative(const Tok& t) { return isOp(t, "/") || isOp(t, "%") || t.kind == K::Star; }

  Expr additive(size_t& i, size_t e) {
    return chain(i, e, isAdditive, [this](size_t& j, size_t end) { return term(j, end); });
  }

  Expr term(size_t& i, size_t e) {
    return chain(i, e, isMultiplicative, [this](size_t& j, size_t end) { return primary(j, end); });
  }

  Expr primary(size_t& i, size_t e) {
    QString sign;
    while (i < e && t_[i].kind == K::Op && (t_[i].text == QLatin1String("-") || t_[i].text == QLatin1String("+") || t_[i].text == QLatin1String("~"))) {
      sign += t_[i].text;
      ++i;
    }
    Expr x = primaryNoSign(i, e);
    if (!sign.isEmpty()) {
      x.sql = sign + x.sql;
      x.bareSlot = -1;
    }
    return x;
  }

  Expr primaryNoSign(size_t& i, size_t e) {
    const Tok& x = t_[i];
    if (x.kind == K::String || x.kind == K::Number) {
      ++i;
      return {literalSql(x), x.slot >= 0 ? LiteralType(literal(x.slot)) : SqlType(), x.slot};
    }
    if (isKeyword(x, "NULL")) { ++i; return {QStringLiteral("NULL"), SqlType::of(SqlType::Null), -1}; }
    if (x.kind == K::LParen) {
      const size_t close = matchParen(t_, i, cx_);
      Expr inner;
      if (i + 1 < close && isKeyword(t_[i + 1], "SELECT")) {
        SelectList sub;
        RangeOpts o;
        o.select = &sub;
        inner.sql = range(i + 1, close, o);
        if (!sub.star && !sub.items.empty()) inner.type = sub.items.front();
      } else {
        inner = expression(i + 1, close);
        inner.bareSlot = -1;
      }
      inner.sql = QLatin1Char('(') + inner.sql + QLatin1Char(')');
      i = close + 1;
      return inner;
    }
    if (isKeyword(x, "CASE")) {
      int d = 0;
      size_t end = i;
      for (; end < e; ++end) {
        if (isKeyword(t_[end], "CASE")) ++d;
        if (isKeyword(t_[end], "END") && --d == 0) break;
      }
      if (end >= e) throw DbError(QStringLiteral("CASE without END"), cx_.text);
      std::vector<CaseResult> results;
      RangeOpts o;
      o.results = &results;
      Expr r;
      QStringList parts = rangeParts(i + 1, end, o);
      if (!results.empty()) {
        r.type = results.front().value.type;
        for (const CaseResult& c : results) r.type = CommonType(r.type, c.value.type);
        // the CASE has the type of its highest result: a text expression beside a date is read as a date
        for (const CaseResult& c : results)
          if (c.part >= 0 && c.part < parts.size()) parts[c.part] = dateFromText(c.value, r.type).sql;
      }
      r.sql = QStringLiteral("CASE ") + parts.join(QLatin1Char(' ')) + QStringLiteral(" END");
      i = end + 1;
      return r;
    }
    if (i + 1 < e && t_[i + 1].kind == K::LParen && (x.kind == K::Word || x.kind == K::Raw)) {
      const size_t close = matchParen(t_, i + 1, cx_);
      if (isKeyword(x, "STRING_AGG")) return stringAgg(i + 1, close, i, e);
      Expr r = function(x, i + 1, close);
      i = close + 1;
      return r;
    }
    ++i;
    if (x.kind == K::Word) return {x.text, columnType(QStringList{x.text}), -1};
    if (x.kind == K::Raw) return {x.text, columnType(x.ref), -1};
    return {tokText(x), SqlType(), -1};
  }

  // STRING_AGG(value, separator) [WITHIN GROUP (ORDER BY key [ASC|DESC], ...)] from t_[open] to the
  // end of its WITHIN GROUP; `i` moves past it. The values are joined in the order of the keys (NULL
  // values left out). The server has the aggregate as string_agg; the file engine's own aggregate
  // takes each key after the separator with a flag for descending, and sorts before it joins.
  Expr stringAgg(size_t open, size_t close, size_t& i, size_t e) {
    const auto args = splitArgs(open, close);
    if (args.size() != 2) throw DbError(QStringLiteral("STRING_AGG takes a value and a separator"), cx_.text);
    const Expr value = expression(args[0].first, args[0].second);
    const Expr separator = expression(args[1].first, args[1].second);
    i = close + 1;
    QStringList keys, flagged;
    if (i + 2 < e && isKeyword(t_[i], "WITHIN") && isKeyword(t_[i + 1], "GROUP") && t_[i + 2].kind == K::LParen) {
      const size_t end = matchParen(t_, i + 2, cx_);
      if (!(i + 5 < end && isKeyword(t_[i + 3], "ORDER") && isKeyword(t_[i + 4], "BY")))
        throw DbError(QStringLiteral("WITHIN GROUP without ORDER BY"), cx_.text);
      for (const auto& [b, kEnd] : splitArgs(i + 4, end)) {
        size_t k = kEnd;
        const bool desc = k > b + 1 && isKeyword(t_[k - 1], "DESC");
        if (k > b + 1 && (desc || isKeyword(t_[k - 1], "ASC"))) --k;
        const QString key = expression(b, k).sql;
        // NULL sorts lowest on the hospital's server; PostgreSQL puts it last by default
        keys << key + (desc ? QStringLiteral(" DESC NULLS LAST") : QStringLiteral(" NULLS FIRST"));
        flagged << key << (desc ? QStringLiteral("1") : QStringLiteral("0"));
      }
      i = end + 1;
    }
    Expr r{QString(), SqlType::text(), -1};
    if (cx_.dialect == Dialect::Server) {
      r.sql = QStringLiteral("string_agg((%1)::text, (%2)::text%3)")
                  .arg(value.sql, separator.sql, keys.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + keys.join(QStringLiteral(", ")));
    } else {
      r.sql = QStringLiteral("tsql_string_agg(%1)").arg((QStringList{value.sql, separator.sql} + flagged).join(QStringLiteral(", ")));
    }
    if (!cx_.ddl) r.sql += QStringLiteral(" COLLATE TSQL");
    return r;
  }

  // The first argument of datepart(weekday, x) and its kin: a word the engine takes as text.
  QString datePartArg(const std::pair<size_t, size_t>& a) {
    if (a.second == a.first + 1 && t_[a.first].kind == K::Word) return sqlString(t_[a.first].text.toLower());
    return expression(a.first, a.second).sql;
  }

  // A date argument: a text literal there is a date.
  Expr dateArg(const std::pair<size_t, size_t>& a) {
    const SqlType date = SqlType::of(SqlType::Date);
    Expr x = dateFromText(expression(a.first, a.second), date);
    relate(date, x);
    return x;
  }

  // A text expression meeting a date (a comparison, a date function's argument, a CASE of dates)
  // is converted to a date, as the server converts by type precedence; a literal is converted as
  // it is bound (relate).
  Expr dateFromText(const Expr& x, const SqlType& other) {
    if (other.kind != SqlType::Date || !x.type.isText() || x.bareSlot >= 0 || typingOff()) return x;
    return convertCall(other, QStringLiteral("datetime"), x, QStringLiteral("NULL"));
  }

  // The type written in convert(varchar(10), ...) or cast(x AS money): its numbers are part of the
  // statement, not values.
  SqlType writtenType(size_t b, size_t e, QString* typeName) {
    QString s;
    for (size_t k = b; k < e; ++k) {
      if (t_[k].kind == K::Number) cx_.inlineSlot(t_[k].slot);
      s += t_[k].text;
    }
    *typeName = s.toLower();
    SqlType type = SqlType::fromName(*typeName);
    if (type.kind == SqlType::Text && !typeName->contains(QLatin1Char('('))) type.length = 30;  // the server's default
    return type;
  }

  // convert(varchar(n), date, style) on the server for the styles the program prints by: the
  // same text as tsql_convert gives, written as to_char() so that the planner computes it inline
  // per row instead of calling a procedural function (tens of microseconds a row). Null where the
  // conversion stays with tsql_convert: another style, a value that is no date, schema texts.
  std::optional<Expr> serverDateText(const SqlType& type, const Expr& value, std::optional<int> style) {
    if (cx_.dialect != Dialect::Server || cx_.ddl || type.kind != SqlType::Text || value.type.kind != SqlType::Date || !style)
      return std::nullopt;
    const QString& x = value.sql;
    auto toChar = [&](const char* format) { return QStringLiteral("to_char(%1, '%2')").arg(x, QLatin1String(format)); };
    QString text;
    switch (*style) {
      case 0: case 100:  // "Dec  1 2026  7:05AM": day and hour padded with a blank
        text = QStringLiteral("(%1 || lpad(%2, 2) || %3 || lpad(%4, 2) || %5)")
                   .arg(toChar("Mon "), toChar("FMDD"), toChar(" YYYY "), toChar("FMHH12"), toChar(":MIAM"));
        break;
      case 101: text = toChar("MM/DD/YYYY"); break;
      case 103: text = toChar("DD/MM/YYYY"); break;
      case 106: text = toChar("DD Mon YYYY"); break;
      case 108: text = toChar("HH24:MI:SS"); break;
      case 110: text = toChar("MM-DD-YYYY"); break;
      case 111: text = toChar("YYYY/MM/DD"); break;
      case 112: text = toChar("YYYYMMDD"); break;
      case 120: text = toChar("YYYY-MM-DD HH24:MI:SS"); break;
      case 121: text = toChar("YYYY-MM-DD HH24:MI:SS.MS"); break;
      default: return std::nullopt;
    }
    if (type.length >= 0) text = QStringLiteral("left(%1, %2)").arg(text, QString::number(type.length));
    return Expr{ServerValueOf(text, type), type, -1};
  }

  // The style of convert(type, value, style) where it is a number written in the statement: part
  // of the statement's text then, as the type is. Absent, it is the default style 0.
  std::optional<int> writtenStyle(const std::vector<std::pair<size_t, size_t>>& args) {
    if (args.size() < 3) return 0;
    const auto [b, e] = args[2];
    if (e != b + 1 || t_[b].kind != K::Number) return std::nullopt;
    bool ok = false;
    const int style = t_[b].text.toInt(&ok);
    if (!ok) return std::nullopt;
    return style;
  }

  // dateadd(part, n, date) on the server, for a part written as a word and a date the statement
  // types as one: the interval arithmetic tsql_dateadd does, inline. Null otherwise.
  std::optional<Expr> serverDateAdd(const std::vector<std::pair<size_t, size_t>>& args) {
    if (cx_.dialect != Dialect::Server || cx_.ddl || args[0].second != args[0].first + 1 || t_[args[0].first].kind != K::Word)
      return std::nullopt;
    static const std::map<QString, std::pair<const char*, int>> units = {
        {"year", {"months", 12}},  {"yy", {"months", 12}},  {"yyyy", {"months", 12}}, {"quarter", {"months", 3}},
        {"qq", {"months", 3}},     {"q", {"months", 3}},    {"month", {"months", 1}},  {"mm", {"months", 1}},
        {"m", {"months", 1}},      {"week", {"days", 7}},   {"wk", {"days", 7}},       {"ww", {"days", 7}},
        {"day", {"days", 1}},      {"dd", {"days", 1}},     {"d", {"days", 1}},        {"dayofyear", {"days", 1}},
        {"dy", {"days", 1}},       {"y", {"days", 1}},      {"weekday", {"days", 1}},  {"dw", {"days", 1}},
        {"w", {"days", 1}},        {"hour", {"hour", 1}},   {"hh", {"hour", 1}},       {"minute", {"minute", 1}},
        {"mi", {"minute", 1}},     {"n", {"minute", 1}},    {"second", {"second", 1}}, {"ss", {"second", 1}},
        {"s", {"second", 1}},      {"millisecond", {"millisecond", 1}}, {"ms", {"millisecond", 1}},
    };
    const auto unit = units.find(t_[args[0].first].text.toLower());
    if (unit == units.end()) return std::nullopt;
    const Expr day = dateArg(args[2]);
    // a text literal there is bound as a date (see relate)
    const bool dateLiteral = day.bareSlot >= 0 && literal(day.bareSlot).kind == Literal::String;
    if (day.type.kind != SqlType::Date && !dateLiteral) return std::nullopt;
    const Expr n = expression(args[1].first, args[1].second);
    // a fraction of a unit is dropped
    const QString whole = QStringLiteral("trunc((%1)::double precision)").arg(n.sql);
    const auto [field, times] = unit->second;
    const QString step = QLatin1String(field) == QLatin1String("months") || QLatin1String(field) == QLatin1String("days")
                             ? QStringLiteral("make_interval(%1 => %2::int * %3)").arg(QLatin1String(field), whole, QString::number(times))
                             : QStringLiteral("(%1::bigint * interval '1 %2')").arg(whole, QLatin1String(field));
    return Expr{QStringLiteral("((%1)::timestamp + %2)::timestamp(3)").arg(day.sql, step), SqlType::of(SqlType::Date), -1};
  }

  // DATEDIFF of years, months or days between two dates, inline on the server: the boundaries
  // crossed, as tsql_datediff counts them, without a function's call per row (a list's ages).
  std::optional<Expr> serverDateDiff(const std::vector<std::pair<size_t, size_t>>& args) {
    if (cx_.dialect != Dialect::Server || cx_.ddl || args.size() != 3 || args[0].second != args[0].first + 1 ||
        t_[args[0].first].kind != K::Word)
      return std::nullopt;
    const QString part = t_[args[0].first].text.toLower();
    const bool years = part == u"year" || part == u"yy" || part == u"yyyy";
    const bool months = part == u"month" || part == u"mm" || part == u"m";
    const bool days = part == u"day" || part == u"dd" || part == u"d";
    if (!years && !months && !days) return std::nullopt;
    const Expr from = dateArg(args[1]), to = dateArg(args[2]);
    if (from.type.kind != SqlType::Date || to.type.kind != SqlType::Date) return std::nullopt;
    const QString x = QStringLiteral("(%1)::date").arg(from.sql);
    const QString y = QStringLiteral("(%1)::date").arg(to.sql);
    const auto field = [](const char* name, const QString& day) { return QStringLiteral("extract(%1 from %2)::bigint").arg(QLatin1String(name), day); };
    QString sql;
    if (days) sql = QStringLiteral("(%1 - %2)::bigint").arg(y, x);
    else if (years) sql = QStringLiteral("(%1 - %2)").arg(field("year", y), field("year", x));
    else
      sql = QStringLiteral("((%1 - %2) * 12 + %3 - %4)").arg(field("year", y), field("year", x), field("month", y), field("month", x));
    return Expr{sql, SqlType::of(SqlType::Int), -1};
  }

  Expr convertCall(const SqlType& type, const QString& typeName, const Expr& value, const QString& style) {
    // a text to a text of a length: cut, as tsql_convert would, inline on the server
    if (cx_.dialect == Dialect::Server && !cx_.ddl && type.isText() && value.type.isText() && value.type.kind == SqlType::Text)
      return {ServerValueOf(type.length >= 0 ? QStringLiteral("left((%1)::text, %2)").arg(value.sql, QString::number(type.length))
                                             : QStringLiteral("(%1)::text").arg(value.sql),
                            type),
              type, -1};
    Expr r;
    r.type = type;
    r.sql = QStringLiteral("tsql_convert(%1, %2, %3, %4)").arg(sqlString(typeName), value.sql, style, sqlString(value.type.name()));
    if (cx_.dialect == Dialect::Server) {
      if (std::optional<QString> inline_ = serverExactNumberConvert(type, value, r.sql)) r.sql = *inline_;
      r.sql = ServerValueOf(r.sql, type);
    }
    return r;
  }

  // An exact number (money, a decimal, an integer) to a decimal or to text on the server, worked out
  // in the statement as tsql_convert would (a slip's summed amount is converted twice a row);
  // `call` is that conversion, still made for a decimal that overflows, for its error. Null for
  // the other conversions.
  std::optional<QString> serverExactNumberConvert(const SqlType& type, const Expr& value, const QString& call) {
    const SqlType& from = value.type;
    if (cx_.ddl || !(from.isExactDecimal() || from.kind == SqlType::Int || from.kind == SqlType::BigInt)) return std::nullopt;
    const QString number = QStringLiteral("(%1)::numeric").arg(value.sql);
    if (type.kind == SqlType::Decimal) {
      const QString rounded = QStringLiteral("round(%1, %2)").arg(number, QString::number(type.scale));
      return QStringLiteral("CASE WHEN abs(%1) >= 1e%2 THEN (%3)::numeric ELSE %1 END").arg(rounded, QString::number(type.precision - type.scale), call);
    }
    if (type.kind != SqlType::Text || from.kind == SqlType::Int || from.kind == SqlType::BigInt) return std::nullopt;
    // money shows two places, a decimal its own scale
    const QString text = from.kind == SqlType::Money ? QStringLiteral("round(round(%1, 4), 2)::text").arg(number)
                                                     : QStringLiteral("round(%1, %2)::text").arg(number, QString::number(from.scale));
    return type.length >= 0 ? QStringLiteral("left(%1, %2)").arg(text, QString::number(type.length)) : text;
  }

  Expr function(const Tok& nameTok, size_t open, size_t close) {
    const auto args = splitArgs(open, close);
    const QString name = nameTok.kind == K::Word ? nameTok.text.toLower() : QString();
    auto arg = [&](size_t k) { return k < args.size() ? expression(args[k].first, args[k].second) : Expr(); };
    auto call = [&](const QString& fn, const std::vector<Expr>& xs, SqlType type) {
      QStringList parts;
      for (const Expr& x : xs) parts << x.sql;
      return Expr{fn + QLatin1Char('(') + parts.join(QStringLiteral(", ")) + QLatin1Char(')'), type, -1};
    };
    // A text a function makes from a text compares, groups and sorts as the hospital's server
    // compares texts, as the column it came from does (an index's own expression excepted).
    auto textCall = [&](const QString& fn, const std::vector<Expr>& xs, SqlType type) {
      Expr e = call(fn, xs, type);
      if (!cx_.ddl) e.sql += QStringLiteral(" COLLATE TSQL");
      return e;
    };
    auto allArgs = [&]() {
      std::vector<Expr> xs;
      for (size_t k = 0; k < args.size(); ++k) xs.push_back(arg(k));
      return xs;
    };
    const SqlType text = SqlType::text(), integer = SqlType::of(SqlType::Int), date = SqlType::of(SqlType::Date);

    if (name == u"isnull" && args.size() == 2) {
      const Expr a = arg(0);
      Expr b = arg(1);
      // the value has the type of the first argument: '' for an int is 0, for a date 1 January 1900
      if (a.type.known() && a.type.kind != SqlType::Null && !typingOff()) {
        if (b.bareSlot >= 0) convertSlot(b.bareSlot, a.type, Fit::Cut);
        else if (b.type.kind != SqlType::Null && !(b.type == a.type)) b = convertCall(a.type, a.type.name(), b, QStringLiteral("NULL"));
      }
      return Expr{QStringLiteral("coalesce(%1, %2)").arg(a.sql, b.sql), a.type.kind == SqlType::Null ? b.type : a.type, -1};
    }
    if (name == u"getdate" || name == u"getutcdate" || name == u"current_timestamp") return {QStringLiteral("getdate()"), date, -1};
    if (name == u"isnumeric") return call(QStringLiteral("isnumeric"), allArgs(), integer);
    if (name == u"kvd_issued_number") return call(QStringLiteral("kvd_issued_number"), allArgs(), SqlType::of(SqlType::BigInt));
    if (name == u"dateadd" && args.size() == 3)
      if (auto native = serverDateAdd(args)) return *native;
    if (name == u"datediff")
      if (auto native = serverDateDiff(args)) return *native;
    if ((name == u"datepart" || name == u"datediff" || name == u"dateadd" || name == u"datename") && !args.empty()) {
      QStringList parts{datePartArg(args[0])};
      for (size_t k = 1; k < args.size(); ++k) parts << (k == 1 && name == u"dateadd" ? arg(k).sql : dateArg(args[k]).sql);
      const SqlType type = name == u"dateadd" ? date : (name == u"datename" ? text : integer);
      return {QStringLiteral("tsql_%1(%2)").arg(name, parts.join(QStringLiteral(", "))), type, -1};
    }
    if ((name == u"year" || name == u"month" || name == u"day") && args.size() == 1)
      return {QStringLiteral("tsql_%1(%2)").arg(name, dateArg(args[0]).sql), integer, -1};
    if (name == u"convert" && args.size() >= 2) {
      QString typeName;
      const SqlType type = writtenType(args[0].first, args[0].second, &typeName);
      Expr value = arg(1);
      if (type.kind == SqlType::Date) relate(type, value);
      if (auto direct = serverDateText(type, value, writtenStyle(args))) {
        if (args.size() > 2) cx_.inlineSlot(t_[args[2].first].slot);
        return *direct;
      }
      // a style written as a number is part of the statement, as the type is: the same CONVERT in
      // the select list and in GROUP BY is then one expression to the server
      QString style = QStringLiteral("NULL");
      if (args.size() > 2) {
        const auto& s = args[2];
        style = s.second == s.first + 1 && t_[s.first].kind == K::Number ? inlineLiteral(t_[s.first]) : arg(2).sql;
      }
      return convertCall(type, typeName, value, style);
    }
    if (name == u"cast" && args.size() == 1) {
      size_t as = args[0].first;
      int d = 0;
      for (; as < args[0].second; ++as) {
        if (t_[as].kind == K::LParen) ++d;
        if (t_[as].kind == K::RParen) --d;
        if (d == 0 && isKeyword(t_[as], "AS")) break;
      }
      if (as >= args[0].second) throw DbError(QStringLiteral("CAST without AS"), cx_.text);
      QString typeName;
      const SqlType type = writtenType(as + 1, args[0].second, &typeName);
      const Expr value = expression(args[0].first, as);
      if (auto direct = serverDateText(type, value, 0)) return *direct;
      return convertCall(type, typeName, value, QStringLiteral("NULL"));
    }
    if (name == u"len") return call(QStringLiteral("tsql_len"), allArgs(), integer);
    if (name == u"left" || name == u"right" || name == u"substring") {
      auto xs = allArgs();
      const SqlType t = !xs.empty() && xs[0].type.isText() ? xs[0].type : text;
      return textCall(name == u"substring" ? QStringLiteral("substr") : QStringLiteral("tsql_") + name, xs, t);
    }
    if (name == u"upper" || name == u"lower") return textCall(QStringLiteral("tsql_") + name, allArgs(), arg(0).type.isText() ? arg(0).type : text);
    if (name == u"ltrim" || name == u"rtrim" || name == u"replace") return textCall(name, allArgs(), arg(0).type.isText() ? arg(0).type : text);
    if (name == u"space" || name == u"replicate" || name == u"str") return call(QStringLiteral("tsql_") + name, allArgs(), text);
    if (name == u"charindex") return call(QStringLiteral("tsql_charindex"), allArgs(), integer);
    if (name == u"abs") { auto xs = allArgs(); return call(QStringLiteral("abs"), xs, xs.empty() ? SqlType() : xs[0].type); }
    if (name == u"round" && args.size() >= 2) {
      auto xs = allArgs();
      if (xs[0].type.isExactDecimal() || xs[0].type.isInteger())
        return {QStringLiteral("tsql_round(%1, %2, %3)").arg(xs[0].sql, xs[1].sql, QString::number(xs[0].type.decimalScale())), xs[0].type, -1};
      return call(QStringLiteral("round"), {xs[0], xs[1]}, xs[0].type);
    }
    if (name == u"count") {
      return {QStringLiteral("count(") + range(open + 1, close, {}) + QLatin1Char(')'), integer, -1};
    }
    if (name == u"sum" || name == u"avg" || name == u"min" || name == u"max") {
      size_t b = open + 1;
      QString distinct;
      if (b < close && (isKeyword(t_[b], "DISTINCT") || isKeyword(t_[b], "ALL"))) { distinct = t_[b].text + QLatin1Char(' '); ++b; }
      const Expr x = expression(b, close);
      const QString inner = distinct + x.sql;
      if (name == u"min" || name == u"max") return {name + QLatin1Char('(') + inner + QLatin1Char(')'), x.type, -1};
      if (x.type.isExactDecimal()) {
        // sums of money carry no binary noise: added up exactly, in the value's own places
        const int s = x.type.decimalScale();
        const SqlType type = x.type.kind == SqlType::Money ? x.type
                                                          : SqlType::decimal(38, name == u"avg" ? std::max(s, 6) : s);
        const int places = name == u"avg" ? type.decimalScale() : s;
        if (cx_.dialect == Dialect::Server) {
          // The server's own numeric aggregates are exact: a column holds no more places than its
          // type, so only a computed value is brought to its places first; an average cuts.
          const bool column = close == b + 1 && (t_[b].kind == K::Word || t_[b].kind == K::Raw);
          const QString value = column ? x.sql : QStringLiteral("round(%1, %2)").arg(x.sql, QString::number(places));
          const QString sum = QStringLiteral("sum(%1%2)").arg(distinct, value);
          if (name == u"sum") return {type.kind == SqlType::Money ? moneyRange(sum) : sum, type, -1};
          return {QStringLiteral("trunc(%1 / count(%2%3), %4)").arg(sum, distinct, value, QString::number(places)), type, -1};
        }
        const QString aggregate = QStringLiteral("tsql_d%1_%2(%3)").arg(name, QString::number(places), inner);
        return {name == u"sum" && type.kind == SqlType::Money ? moneyRange(aggregate) : aggregate, type, -1};
      }
      if (x.type.isInteger()) {
        const SqlType type = SqlType::of(x.type.kind == SqlType::BigInt ? SqlType::BigInt : SqlType::Int);
        return {(name == u"avg" ? QStringLiteral("tsql_iavg(") : QStringLiteral("sum(")) + inner + QLatin1Char(')'), type, -1};
      }
      return {name + QLatin1Char('(') + inner + QLatin1Char(')'), x.type, -1};
    }
    if (name == u"coalesce") {
      auto xs = allArgs();
      SqlType type = xs.empty() ? SqlType() : xs[0].type;
      for (const Expr& x : xs) type = CommonType(type, x.type);
      return call(QStringLiteral("coalesce"), xs, type);
    }
    if (name == u"nullif") { auto xs = allArgs(); return call(QStringLiteral("nullif"), xs, xs.empty() ? SqlType() : xs[0].type); }
    // any other function (the database's own scalar functions among them)
    return call(nameTok.text, allArgs(), SqlType());
  }
};

// Where the column or constraint definition starting at `i` of a CREATE TABLE ends: its comma, or
// the list's closing parenthesis at `close`.
size_t definitionEnd(const std::vector<Tok>& t, size_t i, size_t close) {
  for (int depth = 0; i < close; ++i) {
    if (t[i].kind == K::LParen) ++depth;
    if (t[i].kind == K::RParen) --depth;
    if (t[i].kind == K::Comma && depth == 0) break;
  }
  return i;
}

// CREATE TABLE in the server's types: text and date columns get the server's comparison, date
// columns a trigger that stores whatever date text arrives in the one sortable form, money and
// decimal columns keep their values as numbers with places (never truncated to whole numbers), and
// an IDENTITY column becomes the engine's auto-numbered key.
std::vector<TranslatedStatement> translateCreateTable(const std::vector<Tok>& t, const Context& cx) {
  if (t.size() < 5 || t[3].kind != K::LParen) throw DbError(QStringLiteral("Unsupported CREATE TABLE"), cx.text);
  const TableRef ref = resolveTable(t[2], cx);
  const QString table = quoteIdent(EngineName(ref.db, ref.name));
  const size_t close = matchParen(t, 3, cx);
  QStringList defs;
  QStringList dateCols;
  size_t i = 4;
  auto litText = [](const Tok& x) {
    return x.kind == K::String ? sqlString(x.text) : (x.kind == K::Ident ? quoteIdent(x.text) : x.text);
  };
  while (i < close) {
    const size_t j = definitionEnd(t, i, close);
    // one definition in [i, j)
    const Tok& first = t[i];
    const bool constraint = isKeyword(first, "PRIMARY") || isKeyword(first, "UNIQUE") || isKeyword(first, "CONSTRAINT") ||
                            isKeyword(first, "CHECK") || isKeyword(first, "FOREIGN");
    QStringList parts;
    if (constraint) {
      for (size_t k = i; k < j; ++k) parts << litText(t[k]);
      defs << parts.join(QLatin1Char(' '));
    } else {
      const QString col = first.text;
      const QString type = i + 1 < j ? t[i + 1].text.toUpper() : QString();
      bool identity = false;
      for (size_t k = i; k < j; ++k) identity = identity || isKeyword(t[k], "IDENTITY");
      if (identity) {
        defs << quoteIdent(col) + QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT");
      } else {
        static const QSet<QString> textTypes = {"VARCHAR", "CHAR", "NVARCHAR", "NCHAR", "TEXT", "NTEXT"};
        static const QSet<QString> dateTypes = {"DATETIME", "SMALLDATETIME", "DATE", "DATETIME2"};
        static const QSet<QString> exactTypes = {"MONEY", "SMALLMONEY", "DECIMAL", "NUMERIC"};
        parts << quoteIdent(col);
        size_t k = i + 1;
        bool hasCollate = false;
        for (size_t m = i; m < j; ++m) hasCollate = hasCollate || isKeyword(t[m], "COLLATE");
        if (dateTypes.contains(type)) {
          parts << QStringLiteral("DATETIME");
          ++k;
          dateCols << col;
        } else if (k < j) {
          // "MONEY REAL": the declared type stays readable, and the engine keeps the value's places
          parts << (exactTypes.contains(type) ? t[k].text + QStringLiteral(" REAL") : t[k].text);
          ++k;
          if (k < j && t[k].kind == K::LParen) {
            const size_t c2 = matchParen(t, k, cx);
            QStringList a;
            for (size_t m = k; m <= c2; ++m) a << t[m].text;
            parts.last() += a.join(QString());
            k = c2 + 1;
          }
        }
        if ((textTypes.contains(type) || dateTypes.contains(type)) && !hasCollate) parts << QStringLiteral("COLLATE TSQL");
        for (; k < j; ++k) parts << litText(t[k]);
        defs << parts.join(QLatin1Char(' '));
      }
    }
    i = j + 1;
  }
  std::vector<TranslatedStatement> out;
  TranslatedStatement create;
  create.sql = QStringLiteral("CREATE TABLE ") + table + QStringLiteral(" (") + defs.join(QStringLiteral(", ")) + QLatin1Char(')');
  create.changesSchema = true;
  out.push_back(create);
  for (const QString& col : dateCols) {
    const QString c = quoteIdent(col);
    const QString norm = QStringLiteral("tsql_datenorm(NEW.%1)").arg(c);
    const QString when = QStringLiteral("WHEN NEW.%1 IS NOT NULL AND (NEW.%1 COLLATE BINARY) IS NOT %2").arg(c, norm);
    const QString body = db::Sql(QStringLiteral("BEGIN UPDATE %1 SET %2 = %3 WHERE rowid = NEW.rowid; END"),
        db::SqlText::Trusted(table), db::SqlText::Trusted(c), db::SqlText::Trusted(norm));
    const QString base = EngineName(ref.db, ref.name) + QStringLiteral("__") + col;
    TranslatedStatement trigger;
    trigger.changesSchema = true;
    trigger.sql = QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON %2 %3 %4").arg(quoteIdent(base + QStringLiteral("__di")), table, when, body);
    out.push_back(trigger);
    trigger.sql = db::Sql(QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE OF %2 ON %3 %4 %5"),
        db::SqlText::Trusted(quoteIdent(base + QStringLiteral("__du"))), db::SqlText::Trusted(c), db::SqlText::Trusted(table), db::SqlText::Trusted(when), db::SqlText::Trusted(body));
    out.push_back(trigger);
  }
  return out;
}

// CREATE TABLE on the department server: exact numeric for money and decimals, timestamp(3) for
// dates, texts under the server's comparison and right-trimmed as they are stored (except text and
// ntext, which the hospital's server never compares: their blanks are kept), IDENTITY as an
// identity key, and the row key column last. Each column's comment keeps its type as the hospital's server declares it, which is
// what the typing pass reads back.
std::vector<TranslatedStatement> serverCreateTable(const std::vector<Tok>& t, const Context& cx) {
  if (t.size() < 5 || t[3].kind != K::LParen) throw DbError(QStringLiteral("Unsupported CREATE TABLE"), cx.text);
  const TableRef ref = resolveTable(t[2], cx);
  const QString table = cx.object(EngineName(ref.db, ref.name));
  const size_t close = matchParen(t, 3, cx);
  QStringList defs, comments;
  QStringList trimmed;  // the columns whose trailing blanks are cut on the way in, as string literals
  QStringList endsInBlank;  // ... and for each, whether the new row's value ends in a blank
  auto litText = [&cx](const Tok& x) {
    return x.kind == K::String ? sqlString(x.text) : (x.kind == K::Ident ? cx.ident(x.text) : x.text);
  };
  for (size_t i = 4; i < close;) {
    const size_t j = definitionEnd(t, i, close);
    const Tok& first = t[i];
    QStringList parts;
    if (isKeyword(first, "PRIMARY") || isKeyword(first, "UNIQUE") || isKeyword(first, "CONSTRAINT") || isKeyword(first, "CHECK") ||
        isKeyword(first, "FOREIGN")) {
      for (size_t k = i; k < j; ++k) parts << litText(t[k]);
      defs << parts.join(QLatin1Char(' '));
      i = j + 1;
      continue;
    }
    // unquoted names in statements reach the server folded to lower case
    const QString col = quoteIdent(first.text.toLower());
    const QString type = i + 1 < j ? t[i + 1].text.toUpper() : QString();
    size_t k = i + 2;
    QString args;  // "(10)", "(18, 2)"
    if (k < j && t[k].kind == K::LParen) {
      const size_t c2 = matchParen(t, k, cx);
      QStringList a;
      for (size_t m = k; m <= c2; ++m) a << t[m].text;
      args = a.join(QString());
      k = c2 + 1;
    }
    bool identity = false;
    for (size_t m = k; m < j; ++m) identity = identity || isKeyword(t[m], "IDENTITY");
    const QString declared = type.toLower() + args.toLower().remove(QLatin1Char(' '));
    static const QSet<QString> textTypes = {"VARCHAR", "CHAR", "NVARCHAR", "NCHAR", "TEXT", "NTEXT"};
    static const QSet<QString> dateTypes = {"DATETIME", "SMALLDATETIME", "DATE", "DATETIME2"};
    QString engineType;
    if (textTypes.contains(type)) {
      const bool unbounded = args.isEmpty() || args.contains(QLatin1String("MAX"), Qt::CaseInsensitive) || type.endsWith(QLatin1String("TEXT"));
      engineType = (unbounded ? QStringLiteral("text") : QStringLiteral("varchar") + args) + QStringLiteral(" COLLATE tsql");
      // A text or ntext value is only ever read or replaced whole (the activity log is read, added
      // to and written back), so a blank it ends with is part of it.
      if (!type.endsWith(QLatin1String("TEXT"))) {
        trimmed << sqlString(first.text.toLower());
        endsInBlank << QStringLiteral("NEW.%1::text COLLATE \"C\" LIKE '% '").arg(cx.ident(first.text));
      }
    } else if (dateTypes.contains(type)) {
      engineType = QStringLiteral("timestamp(3)");
    } else if (type == QLatin1String("MONEY")) {
      engineType = QStringLiteral("numeric(19,4)");
    } else if (type == QLatin1String("SMALLMONEY")) {
      engineType = QStringLiteral("numeric(10,4)");
    } else if (type == QLatin1String("DECIMAL") || type == QLatin1String("NUMERIC")) {
      engineType = QStringLiteral("numeric") + (args.isEmpty() ? QStringLiteral("(18,0)") : args);
    } else if (type == QLatin1String("FLOAT") || type == QLatin1String("REAL")) {
      engineType = QStringLiteral("double precision");
    } else if (type == QLatin1String("BIGINT")) {
      engineType = QStringLiteral("bigint");
    } else if (type == QLatin1String("BIT") || type == QLatin1String("TINYINT") || type == QLatin1String("SMALLINT")) {
      engineType = QStringLiteral("smallint");
    } else if (type == QLatin1String("INT") || type == QLatin1String("INTEGER")) {
      engineType = QStringLiteral("integer");
    } else {
      throw DbError(QStringLiteral("Unsupported column type '%1'").arg(type), cx.text);
    }
    if (identity) {
      defs << col + QStringLiteral(" integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
    } else {
      parts << col << engineType;
      for (; k < j; ++k) {
        if (isKeyword(t[k], "COLLATE")) { ++k; continue; }  // the server's comparison is the column's own
        parts << litText(t[k]);
      }
      defs << parts.join(QLatin1Char(' '));
    }
    // the server keeps the column's name in lower case: its comment keeps the name as declared
    comments << db::Sql(QStringLiteral("COMMENT ON COLUMN %1.%2 IS %3"), db::SqlText::Trusted(table), db::SqlText::Trusted(col),
                        declared + QLatin1Char('|') + first.text);
    i = j + 1;
  }
  defs << QLatin1String(kRowKeyDefinition);
  std::vector<TranslatedStatement> out;
  TranslatedStatement st;
  st.changesSchema = true;
  st.sql = QStringLiteral("CREATE TABLE ") + table + QStringLiteral(" (") + defs.join(QStringLiteral(", ")) + QLatin1Char(')');
  out.push_back(st);
  for (const QString& c : comments) {
    st.sql = c;
    out.push_back(st);
  }
  if (!trimmed.isEmpty()) {
    // The trimming runs only for a row that has a blank to cut: a row's call of it costs tens of
    // microseconds, the test on the row's values next to nothing.
    st.sql = QStringLiteral("CREATE OR REPLACE TRIGGER %1 BEFORE INSERT OR UPDATE ON %2 FOR EACH ROW WHEN (%3) EXECUTE FUNCTION tsql_rtrim_texts(%4)")
                 .arg(cx.ident(ref.name + QStringLiteral("__rt")), table, endsInBlank.join(QStringLiteral(" OR ")), trimmed.join(QStringLiteral(", ")));
    out.push_back(st);
  }
  return out;
}

// On the server, an index whose key has a text column also gets a twin on that column's folded text
// in byte order (tsql_fold(x) COLLATE "C"): the server's own index orders by its case-blind
// collation, which no LIKE range can use. Columns after the folded one are left out: a range ends
// what an index can serve. Nothing when no key column is text.
std::optional<TranslatedStatement> serverFoldedIndex(const std::vector<Tok>& t, const Context& cx) {
  size_t at = 0;
  while (at < t.size() && t[at].table.isEmpty()) ++at;
  if (at + 1 >= t.size() || t[at + 1].kind != K::LParen || !cx.catalog || !isKeyword(t[at - 1], "ON")) return std::nullopt;
  const TableInfo* info = cx.catalog->table(t[at].table);
  if (!info) return std::nullopt;
  const size_t close = matchParen(t, at + 1, cx);
  // a partial index (WHERE after the key) serves look-ups of its few rows, not LIKE ranges
  if (close + 1 < t.size()) return std::nullopt;
  QStringList key;
  bool folded = false;
  for (size_t k = at + 2; k < close && !folded; ++k) {
    const Tok& c = t[k];
    if (c.kind == K::Comma) continue;
    // a key of computed values is read by its own values, never by a LIKE range
    if (k + 1 < close && t[k + 1].kind == K::LParen) return std::nullopt;
    const QString name = c.ref.isEmpty() ? c.text : c.ref.last();
    const ColumnInfo* column = info->column(name);
    if (column && column->type.isText()) {
      // a key kept in byte order serves look-ups of the same bytes, never a case-blind range
      if (k + 2 < close && isKeyword(t[k + 1], "COLLATE") && isBinaryCollation(t[k + 2])) return std::nullopt;
      key << QStringLiteral("(tsql_fold(%1) COLLATE \"C\")").arg(cx.ident(column->name));
      folded = true;
    } else {
      key << cx.ident(name);
    }
    while (k + 1 < close && t[k + 1].kind != K::Comma) ++k;  // ASC / DESC
  }
  size_t named = 0;
  while (named < at && !isKeyword(t[named], "INDEX")) ++named;
  if (!folded || named + 1 >= at) return std::nullopt;
  TranslatedStatement st;
  st.changesSchema = true;
  st.sql = QStringLiteral("CREATE INDEX %1 ON %2 (%3)").arg(cx.ident(t[named + 1].text + QStringLiteral("_folded")), t[at].text, key.join(QStringLiteral(", ")));
  return st;
}

void procArg(const std::vector<Tok>& t, size_t& i, const Context& cx, ProcedureCall& call) {
  bool negate = false;
  if (t[i].kind == K::Op && (t[i].text == QLatin1String("-") || t[i].text == QLatin1String("+"))) {
    negate = t[i].text == QLatin1String("-");
    ++i;
    if (i >= t.size() || t[i].kind != K::Number) throw DbError(QStringLiteral("Unsupported procedure argument"), cx.text);
  }
  const Tok& x = t[i++];
  QVariant value;
  int slot = -1;
  switch (x.kind) {
    case K::String: case K::Number: slot = x.slot; break;
    case K::Word:
      if (!isKeyword(x, "NULL")) value = x.text;  // a bare word is taken as text, as the server does
      break;
    case K::Ident: value = x.text; break;
    default: throw DbError(QStringLiteral("Unsupported procedure argument '%1'").arg(x.text), cx.text);
  }
  call.args.push_back(value);
  call.argSlots.push_back(slot);
  call.argNegated.push_back(negate);
}

TranslatedStatement translateProcedure(const std::vector<Tok>& toks, const Context& cx) {
  size_t i = 0;
  if (isKeyword(toks[0], "EXEC") || isKeyword(toks[0], "EXECUTE")) ++i;
  if (i >= toks.size()) throw DbError(QStringLiteral("Missing procedure name"), cx.text);
  const Tok& name = toks[i++];
  if (!(name.kind == K::Word || name.kind == K::Name || name.kind == K::Ident)) {
    throw DbError(QStringLiteral("Unsupported statement"), cx.text);
  }
  const TableRef ref = resolveTable(name, cx);
  TranslatedStatement st;
  st.isProcedure = true;
  st.call.database = CanonicalDatabase(ref.db);
  st.call.name = ref.name;
  if (i < toks.size()) {
    for (;;) {
      if (i >= toks.size()) throw DbError(QStringLiteral("Missing procedure argument"), cx.text);
      procArg(toks, i, cx, st.call);
      if (i >= toks.size()) break;
      if (toks[i].kind != K::Comma) throw DbError(QStringLiteral("Unsupported procedure call syntax"), cx.text);
      ++i;
    }
  }
  return st;
}

Translation translate(const ScannedText& scan, const QString& original, const QString& defaultDatabase,
                      const Catalog* catalog, bool inlineAll, Dialect dialect = Dialect::Embedded) {
  Translation tr;
  tr.conversions.resize(scan.literals.size());
  if (CanonicalDatabase(defaultDatabase).isEmpty()) throw DbError(QStringLiteral("No default database"), original);
  const std::vector<Tok> all = mergeNames(lex(scan.skeleton, scan.literals, original));
  std::vector<std::vector<Tok>> statements(1);
  for (const Tok& t : all) {
    if (t.kind == K::Semi) {
      if (!statements.back().empty()) statements.emplace_back();
    } else {
      statements.back().push_back(t);
    }
  }
  if (statements.back().empty()) statements.pop_back();
  if (statements.empty()) throw DbError(QStringLiteral("Empty statement"), original);

  for (const auto& toks : statements) {
    Context cx;
    cx.text = original;
    cx.defaultDb = defaultDatabase;
    cx.literals = &scan.literals;
    cx.catalog = catalog;
    cx.inlineAll = inlineAll;
    cx.dialect = dialect;
    cx.out = &tr;
    const Tok& first = toks.front();
    const QString up = first.kind == K::Word ? first.text.toUpper() : QString();
    static const QSet<QString> sqlStarts = {"SELECT", "INSERT", "UPDATE", "DELETE", "TRUNCATE", "CREATE", "DROP"};
    static const QSet<QString> unsupported = {"ALTER", "WITH", "BEGIN", "COMMIT", "ROLLBACK", "SET", "DECLARE", "IF",
                                              "WHILE", "PRAGMA", "VALUES", "ATTACH", "DETACH", "VACUUM", "RETURN", "PRINT", "GO", "USE"};
    if (unsupported.contains(up)) throw DbError(QStringLiteral("Unsupported statement"), original);
    if (up == QLatin1String("CREATE") && toks.size() > 1 && isKeyword(toks[1], "TABLE")) {
      cx.ddl = true;
      for (auto& s : cx.dialect == Dialect::Server ? serverCreateTable(toks, cx) : translateCreateTable(toks, cx))
        tr.statements.push_back(std::move(s));
      continue;
    }
    if (sqlStarts.contains(up) || first.kind == K::LParen) {
      cx.ddl = up == QLatin1String("CREATE") || up == QLatin1String("DROP");
      const std::vector<Tok> renamed = rewriteNames(toks, cx);
      TranslatedStatement st;
      st.changesSchema = cx.ddl;
      Typer typer(renamed, cx);
      st.sql = typer.statement(&st.columns);
      if (!cx.ddl && !cx.inlineAll)
        for (const Tok& t : renamed)
          if ((t.kind == K::String || t.kind == K::Number) && t.slot >= 0) st.bound.push_back(t.slot);
      tr.statements.push_back(std::move(st));
      if (cx.dialect == Dialect::Server && up == QLatin1String("CREATE"))
        if (auto folded = serverFoldedIndex(renamed, cx)) tr.statements.push_back(std::move(*folded));
      continue;
    }
    tr.statements.push_back(translateProcedure(toks, cx));
  }
  return tr;
}

}  // namespace

Translation Translate(const ScannedText& scan, const QString& original, const QString& defaultDatabase, const Catalog* catalog,
                      Dialect dialect) {
  return translate(scan, original, defaultDatabase, catalog, false, dialect);
}

std::vector<TranslatedStatement> Translate(const QString& text, const QString& defaultDatabase, Dialect dialect,
                                           const Catalog* catalog) {
  const ScannedText scan = ScanLiterals(text);
  Translation tr = translate(scan, text, defaultDatabase, catalog, true, dialect);
  for (TranslatedStatement& st : tr.statements)
    if (st.isProcedure) st.call.args = st.call.argsWith(scan.literals);
  return std::move(tr.statements);
}

}  // namespace db
