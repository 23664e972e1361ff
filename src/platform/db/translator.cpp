#include "platform/db/translator.h"

#include <QHash>
#include <QSet>
#include <QStringList>

namespace db {

DbError::DbError(const QString& msg, const QString& stmt)
    : std::runtime_error((stmt.isEmpty() ? msg : msg + QStringLiteral(" [statement: ") + stmt + QLatin1Char(']'))
                             .toStdString()),
      message(msg),
      statement(stmt) {}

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
  QString text;        // Word: as written; String: the literal with quotes; Raw: final SQL text
  QStringList parts;   // Name: the dotted parts ("" for the empty schema of DB..name)
  QList<bool> quoted;  // Name: which parts were [bracketed] or "quoted"
};

bool isIdentStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
bool isIdentChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'); }

QString quoteIdent(const QString& name) {
  QString n = name;
  n.replace(QLatin1Char('"'), QLatin1String("\"\""));
  return QLatin1Char('"') + n + QLatin1Char('"');
}

std::vector<Tok> lex(const QString& s) {
  std::vector<Tok> out;
  const int n = s.size();
  int i = 0;
  while (i < n) {
    const QChar c = s[i];
    if (c.isSpace()) { ++i; continue; }
    if (c == QLatin1Char('-') && i + 1 < n && s[i + 1] == QLatin1Char('-')) {
      while (i < n && s[i] != QLatin1Char('\n')) ++i;
      continue;
    }
    if (c == QLatin1Char('/') && i + 1 < n && s[i + 1] == QLatin1Char('*')) {
      const int end = s.indexOf(QLatin1String("*/"), i + 2);
      if (end < 0) throw DbError(QStringLiteral("Unclosed comment"), s);
      i = end + 2;
      continue;
    }
    const bool nPrefix = (c == QLatin1Char('N') || c == QLatin1Char('n')) && i + 1 < n && s[i + 1] == QLatin1Char('\'');
    if (c == QLatin1Char('\'') || nPrefix) {
      int j = nPrefix ? i + 2 : i + 1;
      QString lit;
      for (;;) {
        if (j >= n) throw DbError(QStringLiteral("Unclosed quotation mark"), s);
        if (s[j] == QLatin1Char('\'')) {
          if (j + 1 < n && s[j + 1] == QLatin1Char('\'')) { lit += QLatin1Char('\''); j += 2; continue; }
          break;
        }
        lit += s[j++];
      }
      out.push_back({K::String, lit, {}, {}});
      i = j + 1;
      continue;
    }
    if (c == QLatin1Char('[') || c == QLatin1Char('"')) {
      const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : QLatin1Char('"');
      int j = i + 1;
      QString name;
      for (;;) {
        if (j >= n) throw DbError(QStringLiteral("Unclosed identifier"), s);
        if (s[j] == close) {
          if (j + 1 < n && s[j + 1] == close) { name += close; j += 2; continue; }
          break;
        }
        name += s[j++];
      }
      out.push_back({K::Ident, name, {}, {}});
      i = j + 1;
      continue;
    }
    const bool prevIsName = !out.empty() && (out.back().kind == K::Word || out.back().kind == K::Ident ||
                                             out.back().kind == K::RParen);
    if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && s[i + 1].isDigit() && !prevIsName)) {
      int j = i;
      while (j < n && (s[j].isDigit() || s[j] == QLatin1Char('.'))) ++j;
      if (j < n && (s[j] == QLatin1Char('e') || s[j] == QLatin1Char('E')) && j + 1 < n &&
          (s[j + 1].isDigit() || s[j + 1] == QLatin1Char('-') || s[j + 1] == QLatin1Char('+'))) {
        j += 2;
        while (j < n && s[j].isDigit()) ++j;
      }
      if (j < n && isIdentStart(s[j])) {
        // "1e" or "12abc": not a number the server would take either
        throw DbError(QStringLiteral("Unsupported token near '%1'").arg(s.mid(i, j - i + 1)), s);
      }
      out.push_back({K::Number, s.mid(i, j - i), {}, {}});
      i = j;
      continue;
    }
    if (isIdentStart(c)) {
      int j = i + 1;
      while (j < n && isIdentChar(s[j])) ++j;
      out.push_back({K::Word, s.mid(i, j - i), {}, {}});
      i = j;
      continue;
    }
    if (c == QLatin1Char('@') || c == QLatin1Char('#')) {
      throw DbError(QStringLiteral("Variables and temporary tables are not supported"), s);
    }
    switch (c.unicode()) {
      case '(': out.push_back({K::LParen, "(", {}, {}}); ++i; continue;
      case ')': out.push_back({K::RParen, ")", {}, {}}); ++i; continue;
      case ',': out.push_back({K::Comma, ",", {}, {}}); ++i; continue;
      case ';': out.push_back({K::Semi, ";", {}, {}}); ++i; continue;
      case '*': out.push_back({K::Star, "*", {}, {}}); ++i; continue;
      case '.': out.push_back({K::Op, ".", {}, {}}); ++i; continue;
      default: break;
    }
    static const QStringList two = {"<=", ">=", "<>", "!=", "!<", "!>", "||"};
    const QString pair = s.mid(i, 2);
    if (two.contains(pair)) { out.push_back({K::Op, pair, {}, {}}); i += 2; continue; }
    if (QStringLiteral("=<>+-/%&|^~").contains(c)) { out.push_back({K::Op, QString(c), {}, {}}); ++i; continue; }
    throw DbError(QStringLiteral("Unsupported character '%1'").arg(c), s);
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
    Tok name{K::Name, QString(), {t.text}, {t.kind == K::Ident}};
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
bool isAnyKeyword(const Tok& t) { return t.kind == K::Word && keywords().contains(t.text.toUpper()); }

// Procedures and functions the engine supplies itself (unqualified in statements).
QString builtinFunction(const QString& name) {
  static const QHash<QString, QString> map = {
      {"ISNULL", "ifnull"},        {"GETDATE", "getdate"},     {"ISNUMERIC", "isnumeric"},
      {"DATEPART", "tsql_datepart"}, {"DATEDIFF", "tsql_datediff"}, {"DATEADD", "tsql_dateadd"},
      {"CONVERT", "tsql_convert"},  {"LEN", "tsql_len"},        {"LEFT", "tsql_left"},
      {"RIGHT", "tsql_right"},      {"YEAR", "tsql_year"},      {"MONTH", "tsql_month"},
      {"DAY", "tsql_day"},          {"SPACE", "tsql_space"},    {"REPLICATE", "tsql_replicate"},
      {"CHARINDEX", "tsql_charindex"}, {"STR", "tsql_str"},     {"SUBSTRING", "substr"},
      {"GETUTCDATE", "getdate"}};
  return map.value(name.toUpper());
}

struct Context {
  QString text;
  QString defaultDb;
  bool ddl = false;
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

QString nameText(const Tok& t) {
  QStringList out;
  for (int i = 0; i < t.parts.size(); ++i) {
    const QString& p = t.parts[i];
    out << ((t.quoted.value(i) || (!p.isEmpty() && p != QLatin1String("*") && !isIdentStart(p[0]))) ? quoteIdent(p) : p);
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

// Renames objects, rewrites the server's dialect, and turns every token into final text (Raw or
// the structural kinds the '+' pass needs).
std::vector<Tok> rewriteNames(const std::vector<Tok>& in, const Context& cx) {
  std::vector<Tok> out;
  enum class Mode { None, From, Target };
  Mode mode = Mode::None;
  bool expectTable = false;
  std::vector<Mode> modeStack;
  struct Top { int depth; QString n; };
  std::vector<Top> tops;
  int depth = 0;
  const size_t n = in.size();
  auto raw = [](const QString& s) { return Tok{K::Raw, s, {}, {}}; };
  auto flushTop = [&](int atDepth) {
    while (!tops.empty() && tops.back().depth == atDepth) {
      out.push_back(raw(QStringLiteral("LIMIT ") + tops.back().n));
      tops.pop_back();
    }
  };

  for (size_t i = 0; i < n; ++i) {
    const Tok& t = in[i];
    const bool nameLike = t.kind == K::Word || t.kind == K::Ident || t.kind == K::Name;
    if (expectTable && nameLike && !(t.kind == K::Word && isAnyKeyword(t))) {
      const TableRef ref = resolveTable(t, cx);
      out.push_back(raw(quoteIdent(EngineName(ref.db, ref.name))));
      expectTable = false;
      // table hints of the server: WITH (NOLOCK) / (NOLOCK)
      size_t j = i + 1;
      if (j < n && isKeyword(in[j], "WITH") && j + 1 < n && in[j + 1].kind == K::LParen) ++j;
      if (j + 2 < n && in[j].kind == K::LParen && isKeyword(in[j + 1], "NOLOCK") && in[j + 2].kind == K::RParen) {
        i = j + 2;
      }
      if (mode == Mode::From) {
        const bool hasAlias = i + 1 < n && (isKeyword(in[i + 1], "AS") || in[i + 1].kind == K::Ident ||
                                            (in[i + 1].kind == K::Word && !isAnyKeyword(in[i + 1])));
        if (!hasAlias) out.push_back(raw(QStringLiteral("AS ") + quoteIdent(ref.name)));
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
        } else if (up == QLatin1String("UPDATE") || up == QLatin1String("INTO")) {
          mode = Mode::Target;
          expectTable = true;
          out.push_back(t);
        } else if (up == QLatin1String("DELETE")) {
          out.push_back(t);
          if (!(i + 1 < n && isKeyword(in[i + 1], "FROM"))) {
            out.push_back(Tok{K::Word, QStringLiteral("FROM"), {}, {}});
            mode = Mode::Target;
            expectTable = true;
          }
        } else if (up == QLatin1String("INSERT")) {
          out.push_back(t);
          if (!(i + 1 < n && isKeyword(in[i + 1], "INTO"))) {
            out.push_back(Tok{K::Word, QStringLiteral("INTO"), {}, {}});
            mode = Mode::Target;
            expectTable = true;
          }
        } else if (up == QLatin1String("TRUNCATE") && i + 1 < n && isKeyword(in[i + 1], "TABLE")) {
          out.push_back(raw(QStringLiteral("DELETE FROM")));
          ++i;
          mode = Mode::Target;
          expectTable = true;
        } else if (up == QLatin1String("SELECT")) {
          out.push_back(t);
          size_t j = i + 1;
          if (j < n && (isKeyword(in[j], "DISTINCT") || isKeyword(in[j], "ALL"))) out.push_back(in[j++]);
          if (j < n && isKeyword(in[j], "TOP")) {
            if (j + 1 >= n || in[j + 1].kind != K::Number || (j + 2 < n && isKeyword(in[j + 2], "PERCENT"))) {
              throw DbError(QStringLiteral("Unsupported TOP clause"), cx.text);
            }
            tops.push_back({depth, in[j + 1].text});
            j += 2;
          }
          i = j - 1;
        } else if (up == QLatin1String("WHERE") || up == QLatin1String("ON") || up == QLatin1String("SET") ||
                   up == QLatin1String("GROUP") || up == QLatin1String("ORDER") || up == QLatin1String("VALUES") ||
                   up == QLatin1String("UNION") || up == QLatin1String("HAVING")) {
          mode = Mode::None;
          expectTable = false;
          out.push_back(t);
        } else if (i + 1 < n && in[i + 1].kind == K::LParen &&
                   (!isAnyKeyword(t) || !builtinFunction(t.text).isEmpty())) {
          const QString fn = builtinFunction(t.text);
          if (fn.isEmpty()) {
            out.push_back(raw(t.text));
            break;
          }
          out.push_back(raw(fn));
          // datepart(weekday, x): the first argument is a word the engine takes as text
          if (fn == QLatin1String("tsql_datepart") || fn == QLatin1String("tsql_datediff") ||
              fn == QLatin1String("tsql_dateadd")) {
            if (i + 2 < n && in[i + 2].kind == K::Word) {
              out.push_back(in[i + 1]);
              out.push_back(raw(QLatin1Char('\'') + in[i + 2].text.toLower() + QLatin1Char('\'')));
              ++depth;
              modeStack.push_back(mode);
              i += 2;
            }
          } else if (fn == QLatin1String("tsql_convert")) {
            // convert(varchar(10), x, 101): the type, up to the first comma, as text
            const size_t close = matchParen(in, i + 1, cx);
            size_t j = i + 2;
            QString type;
            int d = 0;
            for (; j < close; ++j) {
              if (in[j].kind == K::LParen) ++d;
              if (in[j].kind == K::RParen) --d;
              if (in[j].kind == K::Comma && d == 0) break;
              type += in[j].text;
            }
            out.push_back(in[i + 1]);
            out.push_back(raw(QLatin1Char('\'') + type.toLower() + QLatin1Char('\'')));
            ++depth;
            modeStack.push_back(mode);
            i = j - 1;
          }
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
          Tok rest{K::Name, QString(), p.mid(2), t.quoted.mid(2)};
          out.push_back(raw(nameText(rest)));
        } else if (dbObject || (dboObject && fnCall)) {
          const TableRef ref = resolveTable(t, cx);
          out.push_back(raw(quoteIdent(EngineName(ref.db, ref.name))));
        } else if (p.contains(QString())) {
          throw DbError(QStringLiteral("Unsupported object name '%1'").arg(p.join(QLatin1Char('.'))), cx.text);
        } else {
          out.push_back(raw(nameText(t)));
        }
        break;
      }
      case K::Ident:
        out.push_back(raw(quoteIdent(t.text)));
        break;
      case K::String: {
        QString lit = t.text;
        lit.replace(QLatin1Char('\''), QLatin1String("''"));
        // Literals compare the way the hospital's server compares texts.
        out.push_back(Tok{K::String, QLatin1Char('\'') + lit + (cx.ddl ? QStringLiteral("'") : QStringLiteral("' COLLATE TSQL")), {}, {}});
        break;
      }
      case K::LParen:
        ++depth;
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

// ---- the '+' pass: the server's '+' joins texts and adds numbers; the engine decides at run time.

bool startsPrimary(const std::vector<Tok>& t, size_t i) {
  if (i >= t.size()) return false;
  const Tok& x = t[i];
  switch (x.kind) {
    case K::Raw: case K::String: case K::Number: case K::LParen: case K::Ident: return true;
    case K::Word: return isKeyword(x, "CASE") || isKeyword(x, "NULL") || !isAnyKeyword(x);
    case K::Op: return (x.text == QLatin1String("-") || x.text == QLatin1String("+") || x.text == QLatin1String("~")) &&
                       startsPrimary(t, i + 1);
    default: return false;
  }
}

QString plusPass(const std::vector<Tok>& t, size_t b, size_t e, const Context& cx);

size_t matchCaseEnd(const std::vector<Tok>& t, size_t i, size_t e, const Context& cx) {
  int d = 0;
  for (size_t j = i; j < e; ++j) {
    if (isKeyword(t[j], "CASE")) ++d;
    if (isKeyword(t[j], "END") && --d == 0) return j;
  }
  throw DbError(QStringLiteral("CASE without END"), cx.text);
}

size_t matchParenIn(const std::vector<Tok>& t, size_t open, size_t e, const Context& cx) {
  int d = 0;
  for (size_t j = open; j < e; ++j) {
    if (t[j].kind == K::LParen) ++d;
    if (t[j].kind == K::RParen && --d == 0) return j;
  }
  throw DbError(QStringLiteral("Unbalanced parentheses"), cx.text);
}

QString parsePrimary(const std::vector<Tok>& t, size_t& j, size_t e, const Context& cx) {
  QString s;
  while (j < e && t[j].kind == K::Op && (t[j].text == QLatin1String("-") || t[j].text == QLatin1String("+") || t[j].text == QLatin1String("~"))) {
    s += t[j].text;
    ++j;
  }
  const Tok& x = t[j];
  if (x.kind == K::LParen) {
    const size_t close = matchParenIn(t, j, e, cx);
    s += QLatin1Char('(') + plusPass(t, j + 1, close, cx) + QLatin1Char(')');
    j = close + 1;
  } else if (isKeyword(x, "CASE")) {
    const size_t end = matchCaseEnd(t, j, e, cx);
    s += QStringLiteral("CASE ") + plusPass(t, j + 1, end, cx) + QStringLiteral(" END");
    j = end + 1;
  } else {
    s += x.text;
    ++j;
    if (j < e && t[j].kind == K::LParen) {
      const size_t close = matchParenIn(t, j, e, cx);
      s += QLatin1Char('(') + plusPass(t, j + 1, close, cx) + QLatin1Char(')');
      j = close + 1;
    }
  }
  return s;
}

QString parseTerm(const std::vector<Tok>& t, size_t& j, size_t e, const Context& cx) {
  QString s = parsePrimary(t, j, e, cx);
  while (j < e && ((t[j].kind == K::Op && (t[j].text == QLatin1String("/") || t[j].text == QLatin1String("%"))) ||
                   t[j].kind == K::Star) &&
         startsPrimary(t, j + 1)) {
    s += QLatin1Char(' ') + t[j].text + QLatin1Char(' ');
    ++j;
    s += parsePrimary(t, j, e, cx);
  }
  return s;
}

QString plusPass(const std::vector<Tok>& t, size_t b, size_t e, const Context& cx) {
  QStringList out;
  size_t i = b;
  while (i < e) {
    if (!startsPrimary(t, i)) {
      out << t[i].text;
      ++i;
      continue;
    }
    QString acc = parseTerm(t, i, e, cx);
    QString plain = acc;
    bool hasPlus = false;
    while (i < e && t[i].kind == K::Op && (t[i].text == QLatin1String("+") || t[i].text == QLatin1String("-")) &&
           startsPrimary(t, i + 1)) {
      const QString op = t[i].text;
      ++i;
      const QString rhs = parseTerm(t, i, e, cx);
      plain += QLatin1Char(' ') + op + QLatin1Char(' ') + rhs;
      if (op == QLatin1String("+")) {
        hasPlus = true;
        acc = QStringLiteral("tsql_plus(") + acc + QStringLiteral(", ") + rhs + QLatin1Char(')');
      } else {
        acc = QLatin1Char('(') + acc + QStringLiteral(" - ") + rhs + QLatin1Char(')');
      }
    }
    out << (hasPlus ? acc : plain);
  }
  return out.join(QLatin1Char(' '));
}

// CREATE TABLE in the server's types: text and date columns get the server's comparison, date
// columns a trigger that stores whatever date text arrives in the one sortable form, and an
// IDENTITY column becomes the engine's auto-numbered key.
std::vector<TranslatedStatement> translateCreateTable(const std::vector<Tok>& t, const Context& cx) {
  if (t.size() < 5 || t[3].kind != K::LParen) throw DbError(QStringLiteral("Unsupported CREATE TABLE"), cx.text);
  const TableRef ref = resolveTable(t[2], cx);
  const QString table = quoteIdent(EngineName(ref.db, ref.name));
  const size_t close = matchParen(t, 3, cx);
  QStringList defs;
  QStringList dateCols;
  size_t i = 4;
  while (i < close) {
    size_t j = i;
    int d = 0;
    for (; j < close; ++j) {
      if (t[j].kind == K::LParen) ++d;
      if (t[j].kind == K::RParen) --d;
      if (t[j].kind == K::Comma && d == 0) break;
    }
    // one definition in [i, j)
    const Tok& first = t[i];
    const bool constraint = isKeyword(first, "PRIMARY") || isKeyword(first, "UNIQUE") || isKeyword(first, "CONSTRAINT") ||
                            isKeyword(first, "CHECK") || isKeyword(first, "FOREIGN");
    QStringList parts;
    if (constraint) {
      for (size_t k = i; k < j; ++k) parts << (t[k].kind == K::Ident ? quoteIdent(t[k].text) : (t[k].kind == K::String ? QLatin1Char('\'') + t[k].text + QLatin1Char('\'') : t[k].text));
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
        parts << quoteIdent(col);
        size_t k = i + 1;
        bool hasCollate = false;
        for (size_t m = i; m < j; ++m) hasCollate = hasCollate || isKeyword(t[m], "COLLATE");
        if (dateTypes.contains(type)) {
          parts << QStringLiteral("DATETIME");
          ++k;
          dateCols << col;
        } else if (k < j) {
          parts << t[k].text;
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
        for (; k < j; ++k) {
          const Tok& x = t[k];
          parts << (x.kind == K::String ? QLatin1Char('\'') + QString(x.text).replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'')
                                        : x.text);
        }
        defs << parts.join(QLatin1Char(' '));
      }
    }
    i = j + 1;
  }
  std::vector<TranslatedStatement> out;
  out.push_back({false, {}, QStringLiteral("CREATE TABLE ") + table + QStringLiteral(" (") + defs.join(QStringLiteral(", ")) + QLatin1Char(')')});
  for (const QString& col : dateCols) {
    const QString c = quoteIdent(col);
    const QString norm = QStringLiteral("tsql_datenorm(NEW.%1)").arg(c);
    const QString when = QStringLiteral("WHEN NEW.%1 IS NOT NULL AND (NEW.%1 COLLATE BINARY) IS NOT %2").arg(c, norm);
    const QString body = QStringLiteral("BEGIN UPDATE %1 SET %2 = %3 WHERE rowid = NEW.rowid; END").arg(table, c, norm);
    const QString base = EngineName(ref.db, ref.name) + QStringLiteral("__") + col;
    out.push_back({false, {}, QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON %2 %3 %4").arg(quoteIdent(base + QStringLiteral("__di")), table, when, body)});
    out.push_back({false, {}, QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE OF %2 ON %3 %4 %5").arg(quoteIdent(base + QStringLiteral("__du")), c, table, when, body)});
  }
  return out;
}

QVariant procArg(const std::vector<Tok>& t, size_t& i, const Context& cx) {
  QString sign;
  if (t[i].kind == K::Op && (t[i].text == QLatin1String("-") || t[i].text == QLatin1String("+"))) {
    sign = t[i].text == QLatin1String("-") ? QStringLiteral("-") : QString();
    ++i;
    if (i >= t.size() || t[i].kind != K::Number) throw DbError(QStringLiteral("Unsupported procedure argument"), cx.text);
  }
  const Tok& x = t[i++];
  switch (x.kind) {
    case K::String: return x.text;
    case K::Number: {
      const QString num = sign + x.text;
      bool ok = false;
      const qlonglong v = num.toLongLong(&ok);
      if (ok) return v;
      const double dv = num.toDouble(&ok);
      if (ok) return dv;
      throw DbError(QStringLiteral("Bad number '%1'").arg(num), cx.text);
    }
    case K::Word:
      if (isKeyword(x, "NULL")) return QVariant();
      return x.text;  // a bare word is taken as text, as the server does
    case K::Ident: return x.text;
    default: throw DbError(QStringLiteral("Unsupported procedure argument '%1'").arg(x.text), cx.text);
  }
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
      st.call.args.push_back(procArg(toks, i, cx));
      if (i >= toks.size()) break;
      if (toks[i].kind != K::Comma) throw DbError(QStringLiteral("Unsupported procedure call syntax"), cx.text);
      ++i;
    }
  }
  return st;
}

}  // namespace

std::vector<TranslatedStatement> Translate(const QString& text, const QString& defaultDatabase) {
  Context cx{text, defaultDatabase, false};
  if (CanonicalDatabase(defaultDatabase).isEmpty()) throw DbError(QStringLiteral("No default database"), text);
  const std::vector<Tok> all = mergeNames(lex(text));
  std::vector<std::vector<Tok>> statements(1);
  for (const Tok& t : all) {
    if (t.kind == K::Semi) {
      if (!statements.back().empty()) statements.emplace_back();
    } else {
      statements.back().push_back(t);
    }
  }
  if (statements.back().empty()) statements.pop_back();
  if (statements.empty()) throw DbError(QStringLiteral("Empty statement"), text);

  std::vector<TranslatedStatement> out;
  for (const auto& toks : statements) {
    const Tok& first = toks.front();
    const QString up = first.kind == K::Word ? first.text.toUpper() : QString();
    static const QSet<QString> sqlStarts = {"SELECT", "INSERT", "UPDATE", "DELETE", "TRUNCATE", "CREATE", "DROP"};
    static const QSet<QString> unsupported = {"ALTER", "WITH", "BEGIN", "COMMIT", "ROLLBACK", "SET", "DECLARE", "IF",
                                              "WHILE", "PRAGMA", "VALUES", "ATTACH", "DETACH", "VACUUM", "RETURN", "PRINT", "GO", "USE"};
    if (unsupported.contains(up)) throw DbError(QStringLiteral("Unsupported statement"), text);
    if (up == QLatin1String("CREATE") && toks.size() > 1 && isKeyword(toks[1], "TABLE")) {
      Context ddl = cx;
      ddl.ddl = true;
      for (auto& s : translateCreateTable(toks, ddl)) out.push_back(std::move(s));
      continue;
    }
    if (sqlStarts.contains(up) || first.kind == K::LParen) {
      Context c2 = cx;
      c2.ddl = (up == QLatin1String("CREATE") || up == QLatin1String("DROP"));
      const std::vector<Tok> renamed = rewriteNames(toks, c2);
      TranslatedStatement st;
      st.sql = plusPass(renamed, 0, renamed.size(), c2);
      out.push_back(std::move(st));
      continue;
    }
    out.push_back(translateProcedure(toks, cx));
  }
  return out;
}

}  // namespace db
