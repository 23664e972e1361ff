// Statement texts take values through the statement builder alone. This reads the program's
// sources and fails on the shapes that put a value into a statement some other way: a chained
// QString::arg (the second call re-reads the values the first put in), quoting by hand outside
// the builder, and a statement text completed by .arg or by + with something that is not text.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

namespace {

QString sourceDir() {
  // The tests run with the report definitions of the checkout; the sources sit beside them.
  const QString reports = qEnvironmentVariable("KAVDELL_REPORTS_DIR");
  return reports.isEmpty() ? QString() : QDir(reports + QStringLiteral("/../src")).canonicalPath();
}

struct Source {
  QString path;  // relative to src/
  QString text;
};

std::vector<Source> sources() {
  std::vector<Source> out;
  const QString root = sourceDir();
  QDirIterator it(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString file = it.next();
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) continue;
    out.push_back({QDir(root).relativeFilePath(file), QString::fromUtf8(f.readAll())});
  }
  return out;
}

// Index just past the parenthesis that closes the one opened before `from`, skipping literals.
qsizetype closeOf(const QString& s, qsizetype from) {
  int depth = 1;
  for (qsizetype i = from; i < s.size(); ++i) {
    const QChar c = s[i];
    if (c == u'"' || c == u'\'') {
      for (++i; i < s.size() && s[i] != c; ++i)
        if (s[i] == u'\\') ++i;
    } else if (c == u'(') {
      ++depth;
    } else if (c == u')' && --depth == 0) {
      return i + 1;
    }
  }
  return s.size();
}

int lineOf(const QString& s, qsizetype at) { return int(s.left(at).count(u'\n')) + 1; }

bool inStatementLayer(const Source& s) { return s.path.startsWith(QStringLiteral("platform/db/")); }

TEST(StatementGuard, TheSourcesAreThere) {
  ASSERT_FALSE(sourceDir().isEmpty()) << "KAVDELL_REPORTS_DIR names the checkout's reports";
  EXPECT_GT(sources().size(), 100u);
}

TEST(StatementGuard, NoArgCallIsChained) {
  const QRegularExpression arg(QStringLiteral(R"(\.arg\()"));
  const QRegularExpression next(QStringLiteral(R"(^\s*\.arg\()"));
  for (const Source& s : sources()) {
    for (auto m = arg.globalMatch(s.text); m.hasNext();) {
      const auto hit = m.next();
      const qsizetype end = closeOf(s.text, hit.capturedEnd());
      if (next.match(s.text.mid(end, 40)).hasMatch())
        ADD_FAILURE() << s.path.toStdString() << ":" << lineOf(s.text, hit.capturedStart())
                      << ": chained .arg: put every value in with one call (or db::Sql for a statement)";
    }
  }
}

TEST(StatementGuard, OnlyTheStatementLayerQuotes) {
  const QRegularExpression quote(QStringLiteral(R"(\bdb::Quote(Date|OrNull)?\()"));
  for (const Source& s : sources()) {
    if (inStatementLayer(s)) continue;
    for (auto m = quote.globalMatch(s.text); m.hasNext();) {
      const auto hit = m.next();
      ADD_FAILURE() << s.path.toStdString() << ":" << lineOf(s.text, hit.capturedStart())
                    << ": a value quoted by hand: build the statement with db::Sql";
    }
  }
}

TEST(StatementGuard, NoStatementTextIsCompletedOutsideTheBuilder) {
  // A string literal that reads as a statement (or as a condition waiting for its value)...
  const QRegularExpression literal(
      QStringLiteral(R"re((?:QStringLiteral|QLatin1String|QString)\(\s*((?:"(?:[^"\\]|\\.)*"\s*)+)\))re"));
  const QRegularExpression piece(QStringLiteral(R"re("((?:[^"\\]|\\.)*)")re"));
  const QRegularExpression statement(
      QStringLiteral(R"re(\b(SELECT|INSERT\s+INTO|UPDATE\s+[\w.\[\]]+\s+SET|UPDATE\s+\w+\.\.|DELETE\s+FROM|EXEC|WHERE|VALUES)\b|)re"
                     R"re(^\s*[A-Za-z_]+\.\.[A-Za-z_]+|\b(IN|LIKE|AND|OR|SET)\b\s*\(?\s*$|=\s*$)re"),
      QRegularExpression::CaseInsensitiveOption);
  // ...followed by .arg, or by + and anything but more literal text.
  const QRegularExpression completed(QStringLiteral(R"re(^\s*(\.arg\(|\+\s*(?!QStringLiteral|QLatin1|u?"|db::Sql)))re"));
  for (const Source& s : sources()) {
    if (inStatementLayer(s)) continue;
    for (auto m = literal.globalMatch(s.text); m.hasNext();) {
      const auto hit = m.next();
      QString text;
      for (auto p = piece.globalMatch(hit.captured(1)); p.hasNext();) text += p.next().captured(1);
      if (!statement.match(text).hasMatch()) continue;
      if (completed.match(s.text.mid(hit.capturedEnd(), 60)).hasMatch())
        ADD_FAILURE() << s.path.toStdString() << ":" << lineOf(s.text, hit.capturedStart()) << ": statement text \""
                      << text.left(60).toStdString() << "\" takes a value outside db::Sql";
    }
  }
}

}  // namespace
