/*
 * Turns a report definition into a laid-out document and sends that to a PDF, a spreadsheet or a
 * printer. Construction cuts the statements into segments once; render() joins them again with the
 * table locations and parameter values of the moment. Setters on the report, its tables and its
 * parameters store the value and mark the document stale; the outputs go through Layout(), which
 * calls Refresh() to run the statements and build a new document when it is stale. Tables must
 * therefore be logged on before the first output, and a Refresh that throws leaves the report
 * stale with no document.
 */
#include "platform/reports/report.h"

#include <QFile>
#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QRegularExpression>
#include <QScopeGuard>
#include <map>
#include <optional>

#include "platform/clock.h"
#include "platform/db/engine.h"
#include "platform/db/quote.h"
#include "platform/db/values.h"
#include "platform/reports/document.h"
#include "platform/reports/file_replacement.h"
#include "platform/reports/xls.h"
#include "platform/db/statement.h"

namespace reports {

// One statement cut at the places that can change. The segments stand in text order, so joining
// them gives the statement back.
struct Report::Statement {
  struct Segment {
    enum Kind { Text, Table, Param } kind;
    QString text;
    // Position in tables_ or params_, by kind; -1 for Text. A position stays good while tables_
    // grows during parsing, where a pointer would not.
    int index = -1;
  };
  QString lookup;  // empty: the detail statement
  std::vector<Segment> segments;
};

// --- tables and parameter fields ---

void DatabaseTable::SetLocation(const QString& location) {
  // Checked before anything is assigned, so a refused location leaves the old one in force.
  if (!location.contains(QLatin1Char('.')))
    throw ReportError(QStringLiteral("Report %1: the location \"%2\" of %3 names no database").arg(owner_ ? owner_->Name() : QString(), location, name_));
  location_ = location;
  if (owner_) owner_->invalidate();
}

void DatabaseTable::SetLogOnInfo(const QString& server, const QString& database, const QString& user, const QString& password,
                                 db::ConnectionPtr connection) {
  // Refresh uses the connection alone; the four texts are kept for LogOn() to hand back. A null
  // connection makes IsLoggedOn() false again, and Refresh then refuses the report.
  logOn_ = {server, database, user, password};
  conn_ = std::move(connection);
  if (owner_) owner_->invalidate();
}

// The owner is what stands between the first and the last dot. For "CLINICAL_AREA.dbo.Visits" the
// dots are at 13 and 17, the owner is the 3 characters from 14, and since it is dbo the result is
// "CLINICAL_AREA..Visits"; an owner "lab" would stay in the name.
QString DatabaseTable::StatementName() const {
  const int first = location_.indexOf(QLatin1Char('.'));
  const int last = location_.lastIndexOf(QLatin1Char('.'));
  const QString database = location_.left(first);
  const QString owner = location_.mid(first + 1, last - first - 1);
  const QString name = location_.mid(last + 1);
  if (owner.isEmpty() || owner.compare(QLatin1String("dbo"), Qt::CaseInsensitive) == 0) return database + QLatin1String("..") + name;
  return database + QLatin1Char('.') + owner + QLatin1Char('.') + name;
}

// A null value still makes HasCurrentValue() true, though render() writes NULL for it just as for
// a field without a value.
void ParameterField::SetCurrentValue(const QVariant& value) {
  value_ = value;
  has_ = true;
  if (owner_) owner_->invalidate();
}

void ParameterField::ClearCurrentValue() {
  value_ = QVariant();
  has_ = false;
  if (owner_) owner_->invalidate();
}

// --- the report ---

namespace {
// One number for the whole process, shared by all reports; a change counts from the next Refresh.
int& rowsReadFirst() {
  static int rows = 4000;  // a few pages more than the first, in a few milliseconds
  return rows;
}
}  // namespace

void Report::SetRowsReadFirst(int rows) { rowsReadFirst() = std::max(rows, 1); }

std::shared_ptr<Report> Report::Open(const QString& path) {
  return FromDefinition(LoadDefinition(path), path);
}

// The constructor is private, so std::make_shared cannot reach it. The report is neither copied
// nor moved afterwards, which keeps the owner_ pointers in its tables and parameters good for its
// lifetime.
std::shared_ptr<Report> Report::FromDefinition(Definition definition, const QString& path) {
  return std::shared_ptr<Report>(new Report(std::move(definition), path));
}

Report::Report(Definition definition, const QString& path) : def_(std::move(definition)), path_(path) {
  // One field for each parameter of the definition, in the same order: a Param segment's index is
  // found in def_.parameters but read from params_.
  params_.resize(size_t(def_.parameters.size()));
  for (size_t i = 0; i < params_.size(); ++i) {
    params_[i].owner_ = this;
    params_[i].name_ = def_.parameters[int(i)];
  }
  parseStatements();
}

// Defined here because the header only declares Statement, and destroying statements_ needs the
// complete type.
Report::~Report() = default;

void Report::SetCompanyName(const QString& text) {
  company_ = text;
  invalidate();
}

void Report::SetCompanyAddress(const QString& text) {
  address_ = text;
  invalidate();
}

QPageLayout Report::PageLayout() const {
  // 36 points are half an inch on each side.
  return QPageLayout(QPageSize(def_.paper), def_.orientation, QMarginsF(36, 36, 36, 36), QPageLayout::Point);
}

// Splits each statement into text, the database objects it names (DB..name, DB.owner.name) and
// the {Parameter} places, so that locations and values can change until the statement runs.
void Report::parseStatements() {
  // \G holds the match to the offset given; without it the search would run ahead and find a name
  // further on. The owner is optional, so DB..name matches with an empty second capture.
  static const QRegularExpression objectName(
      QStringLiteral("\\G([A-Za-z_][A-Za-z0-9_]*)\\s*\\.\\s*(?:([A-Za-z_][A-Za-z0-9_]*)\\s*)?\\.\\s*([A-Za-z_#][A-Za-z0-9_#]*)"));
  static const QRegularExpression word(QStringLiteral("\\G[A-Za-z_][A-Za-z0-9_]*"));
  // The order fixes the positions in statements_: detail, server form, then the lookups from
  // kFirstLookup. An empty text still gets its entry, so the positions hold.
  std::vector<std::pair<QString, QString>> sources{{QString(), def_.data}, {QString(), def_.serverData}};
  for (const Lookup& l : def_.lookups) sources.emplace_back(l.name, l.statement);

  for (const auto& [lookup, text] : sources) {
    Statement st;
    st.lookup = lookup;
    QString buf;
    auto flush = [&] {
      if (!buf.isEmpty()) st.segments.push_back({Statement::Segment::Text, buf, -1});
      buf.clear();
    };
    int i = 0;
    while (i < text.size()) {
      const QChar c = text[i];
      // A quoted literal is copied whole, so a brace or a name inside it is never replaced. A
      // doubled quote does not end it: in 'a''b' the quotes at 2 and 3 are stepped over together
      // and the one at 5 closes it.
      if (c == QLatin1Char('\'')) {
        const int start = i++;
        while (i < text.size()) {
          if (text[i] == QLatin1Char('\'')) {
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('\'')) {
              i += 2;
              continue;
            }
            break;
          }
          ++i;
        }
        buf += text.mid(start, i + 1 - start);
        ++i;
        continue;
      }
      if (c == QLatin1Char('{')) {
        const int close = text.indexOf(QLatin1Char('}'), i);
        // An unclosed brace gives an empty name, which matches no named parameter and is refused
        // below like an unknown one.
        const QString name = close < 0 ? QString() : text.mid(i + 1, close - i - 1).trimmed();
        int found = -1;
        for (int p = 0; p < def_.parameters.size(); ++p)
          if (def_.parameters[p].compare(name, Qt::CaseInsensitive) == 0) found = p;
        if (found < 0)
          throw ReportError(QStringLiteral("Report %1: a statement names {%2}, which is not one of its parameters").arg(def_.name, name));
        // The text gathered so far has to go in first, or the value would land ahead of it.
        flush();
        st.segments.push_back({Statement::Segment::Param, QString(), found});
        i = close + 1;
        continue;
      }
      // A name begins only where no word, dot, @ or # runs into it, so a column after an alias, or
      // a variable such as @name, is not taken for a database.
      const bool wordStart = (c.isLetter() || c == QLatin1Char('_')) &&
                             (i == 0 || !(text[i - 1].isLetterOrNumber() || text[i - 1] == QLatin1Char('_') ||
                                          text[i - 1] == QLatin1Char('.') || text[i - 1] == QLatin1Char('@') ||
                                          text[i - 1] == QLatin1Char('#')));
      if (wordStart) {
        const auto m = objectName.match(text, i);
        // The shape alone is not enough: the first part must also be one that CanonicalDatabase
        // answers for, else the word stays plain text.
        if (m.hasMatch() && !db::CanonicalDatabase(m.captured(1)).isEmpty()) {
          // With the owner filled in, DB..Visits and DB.dbo.Visits become one table, to be logged
          // on and relocated once.
          const QString owner = m.captured(2).isEmpty() ? QStringLiteral("dbo") : m.captured(2);
          const QString location = m.captured(1) + QLatin1Char('.') + owner + QLatin1Char('.') + m.captured(3);
          int index = -1;
          // Compared ignoring case; the first spelling met is the one kept.
          for (size_t t = 0; t < tables_.size(); ++t)
            if (tables_[t].location_.compare(location, Qt::CaseInsensitive) == 0) index = int(t);
          if (index < 0) {
            DatabaseTable table;
            table.owner_ = this;
            table.name_ = m.captured(3);
            table.location_ = location;
            tables_.push_back(table);
            index = int(tables_.size() - 1);
          }
          flush();
          st.segments.push_back({Statement::Segment::Table, QString(), index});
          // The match takes in spaces around the dots too. A column behind the name, as in
          // DB..Visits.Id, is left to be copied as text.
          i += int(m.capturedLength());
          continue;
        }
        const auto w = word.match(text, i);
        buf += w.captured();
        i += int(w.capturedLength());
        continue;
      }
      buf += c;
      ++i;
    }
    flush();
    statements_.push_back(std::move(st));
  }
  // Tables were pushed while parsing: fix their back-pointers once the vector stands.
  for (DatabaseTable& t : tables_) t.owner_ = this;
}

QString Report::render(const Statement& st) const {
  QString out;
  for (const Statement::Segment& s : st.segments) {
    switch (s.kind) {
      case Statement::Segment::Text:
        out += s.text;
        break;
      case Statement::Segment::Table:
        out += tables_[size_t(s.index)].StatementName();
        break;
      case Statement::Segment::Param: {
        const ParameterField& p = params_[size_t(s.index)];
        // The value is written as quoted text whatever its type; a missing or null one becomes a
        // bare NULL.
        out += p.HasCurrentValue() && !p.CurrentValue().isNull() ? db::Sql(u"%1", db::Text(p.CurrentValue())) : db::Sql(u"NULL");
        break;
      }
    }
  }
  return out;
}

QString Report::StatementText(const QString& lookup) const {
  // The detail statement and its server form both have an empty name; the first match wins, so an
  // empty lookup gives the detail statement. An unknown name gives a null string.
  for (const Statement& st : statements_)
    if (st.lookup.compare(lookup, Qt::CaseInsensitive) == 0) return render(st);
  return {};
}

void Report::Refresh() {
  // Dropped before anything can throw, so that a failure never leaves the old pages to be served
  // as current.
  doc_.reset();
  stale_ = true;
  db::ConnectionPtr conn;
  for (const DatabaseTable& t : tables_) {
    if (!t.IsLoggedOn()) throw ReportError(QStringLiteral("Report %1: the table %2 is not logged on.").arg(Name(), t.Name()));
    // The first table's connection carries all the statements, even where other tables were given
    // another.
    if (!conn) conn = t.Connection();
  }
  // The server form is not asked about: it runs only in place of a detail statement that is not
  // empty.
  const bool hasStatements = !def_.data.isEmpty() || !def_.lookups.empty();
  if (hasStatements && !conn) throw ReportError(QStringLiteral("Report %1 is not logged on to a database.").arg(Name()));

  // A definition is a file anyone with the folder can edit: its statements may only read.
  auto run = [&](const Statement& st) {
    const QString text = render(st);
    try {
      return conn->ExecuteReadOnly(text);
    } catch (const std::exception& e) {
      throw ReportError(QStringLiteral("Report %1: its data could not be read.\n%2").arg(Name(), QString::fromStdString(e.what())));
    }
  };
  std::map<QString, std::pair<QStringList, std::vector<QVariant>>> lookups;  // upper-case name -> fields, first row
  for (size_t i = kFirstLookup; i < statements_.size(); ++i) {
    db::Recordset rs = run(statements_[i]);
    QStringList fields = rs.IsOpen() ? rs.FieldNames() : QStringList();
    // The values start out null, so a lookup that finds no row still knows its fields and answers
    // them with null, not as unknown names.
    std::vector<QVariant> values(size_t(fields.size()));
    if (rs.IsOpen() && rs.RecordCount() > 0)
      for (int c = 0; c < fields.size(); ++c) values[size_t(c)] = rs.Cell(0, c);
    lookups[statements_[i].lookup.toUpper()] = {fields, values};
  }
  // The detail rows last, since anything run after them reads them to the end: the document reads
  // on as it lays out.
  db::Recordset data;
  if (!def_.data.isEmpty()) {
    // The server form needs both a text in the definition and a connection whose engine speaks the
    // Server dialect; otherwise the common form runs.
    const bool server = !def_.serverData.isEmpty() && conn->engine().dialect() == db::Dialect::Server;
    // Lives to the end of this block, so it covers the detail statement and none of the lookups.
    db::FetchLater later(*conn, rowsReadFirst());
    data = run(statements_[server ? 1 : 0]);
  }

  // The document answers its captions with these while it lays out, after this returns and even
  // after the parameters change: the values are taken now.
  std::vector<std::pair<QString, QVariant>> params;
  for (const ParameterField& p : params_) params.emplace_back(p.Name(), p.HasCurrentValue() ? p.CurrentValue() : QVariant());
  const QString printDate = clk::workstationNow().date().toString(QStringLiteral("MM/dd/yyyy"));
  NameLookup names = [params, lookups = std::move(lookups), company = company_, address = address_, printDate,
                      data](const QString& name) -> std::optional<QVariant> {
    // Parameters come first, so one called "company" hides the built-in name. A parameter without
    // a value answers with an invalid QVariant, which is not the same as nullopt, the answer for
    // an unknown name.
    for (const auto& [field, value] : params)
      if (field.compare(name, Qt::CaseInsensitive) == 0) return value;
    const int dot = name.indexOf(QLatin1Char('.'));
    // "Patient.Name" looks for the lookup PATIENT and then its field Name, ignoring case. A dotted
    // name that is not found ends here and does not reach the built-in names.
    if (dot > 0) {
      const auto it = lookups.find(name.left(dot).toUpper());
      if (it != lookups.end()) {
        const QString field = name.mid(dot + 1);
        for (int c = 0; c < it->second.first.size(); ++c)
          if (it->second.first[c].compare(field, Qt::CaseInsensitive) == 0) return it->second.second[size_t(c)];
      }
      return std::nullopt;
    }
    const QString n = name.toLower();
    if (n == QLatin1String("company")) return company;
    if (n == QLatin1String("address")) return address;
    if (n == QLatin1String("printdate")) return printDate;
    if (n == QLatin1String("recordcount")) return data.IsOpen() ? data.RecordCount() : 0;  // reads every row
    return std::nullopt;
  };
  try {
    doc_ = std::make_shared<const Document>(def_, data, std::move(names), PageLayout());
  } catch (const ReportError&) {
    // Passed on with its own text; other standard exceptions get the report's name put in front.
    throw;
  } catch (const std::exception& e) {
    throw ReportError(QStringLiteral("Report %1: %2").arg(Name(), QString::fromStdString(e.what())));
  }
  // Cleared last, so after a throw the next Layout() tries again.
  stale_ = false;
}

std::shared_ptr<const Document> Report::Layout() {
  if (stale_ || !doc_) Refresh();
  return doc_;
}

bool Report::SavePdf(const QString& path, const PageProgress& progress) {
  // The reference is good only as long as doc_ holds this document: `progress` must not refresh
  // the report.
  const Document& doc = document();
  // Written beside the file chosen, which it replaces only once the last page is in.
  FileReplacement file(path);
  QPdfWriter writer(file.TemporaryPath());
  writer.setResolution(600);
  writer.setTitle(QFileInfo(Name()).completeBaseName());
  writer.setCreator(QStringLiteral("kavdell"));
  // No margins on the writer, so painting starts at the paper's corner; the 36 point margins went
  // to the document in Refresh.
  writer.setPageLayout(QPageLayout(QPageSize(def_.paper), def_.orientation, QMarginsF(0, 0, 0, 0), QPageLayout::Point));
  QPainter p;
  if (!p.begin(&writer)) file.WriterFailed();
  // Pages are painted in points: at 600 dots an inch the scale is 600 / 72 = 8.33, and 36 points
  // become 300 dots.
  const double scale = writer.logicalDpiY() / 72.0;
  const int count = doc.PageCount();
  for (int page = 0; page < count; ++page) {
    if (progress && !progress(page, count)) {
      p.end();
      // Without a commit, the destructor of `file` removes the temporary file and the chosen one
      // stays.
      return false;
    }
    // begin() has already opened the first page.
    if (page > 0) writer.newPage();
    p.save();
    p.scale(scale, scale);
    doc.PaintPage(p, page);
    p.restore();
  }
  // Ending the painter writes the PDF's cross-reference table and trailer, which CommitPdf looks
  // for, so it must come first.
  p.end();
  file.CommitPdf();
  return true;
}

void Report::SaveSpreadsheet(const QString& path) {
  const Document& doc = document();
  // A year's rows are more than a sheet holds: they are counted, not kept.
  size_t total = 0;
  // Keeps at most one row past the limit, while `total` gets the full count for CheckXlsRows to
  // judge before WriteXls is given the path.
  const std::vector<SheetRow> rows = doc.SheetRows(XlsMaxRows() + 1, &total);
  CheckXlsRows(total);
  WriteXls(path, QFileInfo(QString(Name())).completeBaseName(), rows, doc.SheetColumnWidths());
}

bool Report::Print(QPrinter& printer, const PageProgress& progress) {
  const Document& doc = document();
  // Puts the origin at the paper's corner and not at the printable area's, as SavePdf does with
  // its zero margins.
  printer.setFullPage(true);
  printer.setDocName(def_.title.isEmpty() ? Name() : def_.title);
  // Printed to a file: written beside it, which it replaces only once the last page is in. The
  // printer gets its file's name back when done.
  const QString toFile = printer.outputFileName();
  std::optional<FileReplacement> file;
  if (!toFile.isEmpty()) {
    file.emplace(toFile);
    printer.setOutputFileName(file->TemporaryPath());
  }
  // Declared after `file` and before the painter: on any way out the painter goes first and ends
  // the painting, then the name is put back, and only then is an uncommitted temporary file
  // removed.
  const auto nameBack = qScopeGuard([&] {
    if (file && !printer.paintingActive()) printer.setOutputFileName(toFile);
  });
  QPainter p;
  if (!p.begin(&printer)) {
    if (file) file->WriterFailed();
    throw ReportError(QStringLiteral("Report %1 cannot be printed: the printer is not ready.").arg(Name()));
  }
  // Page numbers of the printer count from 1, and 0 means no range was set. A range of 3 to 10 in
  // a document of 5 pages prints 3, 4 and 5, with `progress` told 0, 1 and 2 of 3.
  const int from = printer.fromPage() > 0 ? printer.fromPage() : 1;
  const int to = printer.toPage() > 0 ? std::min(printer.toPage(), doc.PageCount()) : doc.PageCount();
  // A printer's resolution may differ across and down, so each direction has its own scale.
  const double sx = printer.logicalDpiX() / 72.0, sy = printer.logicalDpiY() / 72.0;
  for (int page = from; page <= to; ++page) {
    if (progress && !progress(page - from, to - from + 1)) {
      // Aborted while the job is still active; ending the painter first would send out the pages
      // painted so far.
      printer.abort();
      p.end();
      return false;
    }
    if (page > from) printer.newPage();
    p.save();
    p.scale(sx, sy);
    doc.PaintPage(p, page - 1);
    p.restore();
  }
  p.end();
  if (file) file->CommitPdf();
  return true;
}

void Report::Export(bool promptUser) {
  // These checks come before the format is looked at, so a refused export writes nothing.
  if (promptUser) throw ReportError(QStringLiteral("Report %1: an export that asks the user is not offered.").arg(Name()));
  if (export_.DestinationType != crEDTDiskFile)
    throw ReportError(QStringLiteral("Report %1: export destination %2 is not offered.").arg(Name(), QString::number(export_.DestinationType)));
  if (export_.DiskFileName.isEmpty()) throw ReportError(QStringLiteral("Report %1: the export has no file name.").arg(Name()));
  switch (export_.FormatType) {
    case crEFTExcel:
      SaveSpreadsheet(export_.DiskFileName);
      return;
    case crEFTPortableDocFormat:
      // The result can be ignored: SavePdf returns false only when a progress callback stops it,
      // and none is given.
      SavePdf(export_.DiskFileName);
      return;
    default:
      throw ReportError(QStringLiteral("Report %1: export format %2 is not offered.").arg(Name(), QString::number(export_.FormatType)));
  }
}

}  // namespace reports
