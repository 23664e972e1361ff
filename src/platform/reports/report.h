// An opened report: its definition, the two document texts (the hospital's name and address),
// the database objects its statements name ("tables", each with a location and log-on), its
// parameter fields in order, and its export options. The data run on the connection given with
// the log-on; the document (document()) is made on first use and again after anything that
// changes it, and lays its pages out as they are asked for.
//
//   auto report = reports::Report::Open(path);             // throws ReportError
//   report->SetCompanyName(gCompany); report->SetCompanyAddress(gAddress);
//   for (auto& t : report->Tables()) t.SetLogOnInfo(server, "CLINICAL_AREA", user, password, conn);
//   report->ParameterFields()[0].SetCurrentValue("03/01/2024");
//   report->Refresh();                                     // runs the statements, reads the first rows
#pragma once

#include <QPageLayout>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

#include "platform/db/connection.h"
#include "platform/reports/definition.h"

class QPrinter;

namespace reports {

class Report;
class Document;

struct LogOnInfo {
  QString server, database, user, password;
};

// A database object (table or procedure) that the report's statements name.
class DatabaseTable {
 public:
  QString Name() const { return name_; }
  // "Database.owner.Name", as written in the definition ("dbo" when no owner was written).
  QString Location() const { return location_; }
  // Points the table elsewhere; throws ReportError for a location without a dot.
  void SetLocation(const QString& location);
  // Logs the table on: the credentials, and the open connection they lead to, on which the
  // statements naming the table run.
  void SetLogOnInfo(const QString& server, const QString& database, const QString& user, const QString& password,
                    db::ConnectionPtr connection);
  const struct LogOnInfo& LogOn() const { return logOn_; }
  bool IsLoggedOn() const { return conn_ != nullptr; }
  db::ConnectionPtr Connection() const { return conn_; }
  // What the statements receive in place of the name.
  QString StatementName() const;

 private:
  friend class Report;
  Report* owner_ = nullptr;
  QString name_, location_;
  struct LogOnInfo logOn_;
  db::ConnectionPtr conn_;
};

class ParameterField {
 public:
  QString Name() const { return name_; }
  bool HasCurrentValue() const { return has_; }
  QVariant CurrentValue() const { return value_; }
  void SetCurrentValue(const QVariant& value);
  void ClearCurrentValue();

 private:
  friend class Report;
  Report* owner_ = nullptr;
  QString name_;
  QVariant value_;
  bool has_ = false;
};

// Export format and destination numbers, as the callers know them.
inline constexpr int crEFTExcel = 29;
inline constexpr int crEFTPortableDocFormat = 31;
inline constexpr int crEDTDiskFile = 1;

struct ExportOptions {
  int FormatType = 0;
  int DestinationType = 0;
  QString DiskFileName;
  void Reset() { *this = ExportOptions(); }
};

class Report {
 public:
  // Reads the definition at `path` (found ignoring case). Throws ReportError.
  static std::shared_ptr<Report> Open(const QString& path);
  static std::shared_ptr<Report> FromDefinition(Definition definition, const QString& path = QString());
  ~Report();
  Report(const Report&) = delete;
  Report& operator=(const Report&) = delete;

  QString FilePath() const { return path_; }
  // The file's name, as messages name the report.
  QString Name() const { return def_.name; }
  const Definition& definition() const { return def_; }

  void SetCompanyName(const QString& text);
  void SetCompanyAddress(const QString& text);
  QString CompanyName() const { return company_; }
  QString CompanyAddress() const { return address_; }

  std::vector<DatabaseTable>& Tables() { return tables_; }
  std::vector<ParameterField>& ParameterFields() { return params_; }
  struct ExportOptions& ExportOptions() { return export_; }

  // The detail statement (or a lookup's, by name) as it runs now: tables at their locations,
  // parameters quoted (Null for a field without a value).
  QString StatementText(const QString& lookup = QString()) const;

  // Runs the statements and makes the document, which lays its pages out as they are asked for.
  // Throws ReportError naming the report: whatever can fail, fails here and not while laying out.
  void Refresh();
  // The report's document, refreshed first when anything changed since the last Refresh. A holder
  // of the pointer keeps those pages even when the report is refreshed again.
  std::shared_ptr<const Document> Layout();
  const Document& document() { return *Layout(); }
  // How many detail rows Refresh reads before it makes the document, which reads the rest as it
  // lays them out (tests make it small).
  static void SetRowsReadFirst(int rows);

  // Writes the file ExportOptions() names in the format it names (crEFTExcel, crEFTPortableDocFormat
  // to crEDTDiskFile). A prompting export is not offered: `promptUser` must be false.
  void Export(bool promptUser = false);
  // Told of each page as it is printed or saved (0-based, of `count`): false stops, and nothing is
  // printed or saved. The pages go out one by one, none kept.
  using PageProgress = std::function<bool(int page, int count)>;
  // A file saved (PDF, spreadsheet, a print to a file) replaces the file of that name only once it
  // is whole: stopped or failing (ReportError, which says why) on the way, the file that was there
  // stays as it was. One the user may not write is refused (file_replacement.h).
  // True when saved; false when stopped.
  bool SavePdf(const QString& path, const PageProgress& progress = {});
  void SaveSpreadsheet(const QString& path);
  // Prints every page on a printer already set up (the print dialog is the caller's), or to the
  // printer's output file. True when printed; false when stopped.
  bool Print(QPrinter& printer, const PageProgress& progress = {});

  QPageLayout PageLayout() const;

 private:
  friend class DatabaseTable;
  friend class ParameterField;
  explicit Report(Definition definition, const QString& path);
  void invalidate() { stale_ = true; }
  struct Statement;
  void parseStatements();
  QString render(const Statement& st) const;

  Definition def_;
  QString path_;
  QString company_, address_;
  std::vector<DatabaseTable> tables_;
  std::vector<ParameterField> params_;
  struct ExportOptions export_;
  // [0] the detail statement, [1] its server form (either may be empty), then the lookups
  std::vector<Statement> statements_;
  static constexpr size_t kFirstLookup = 2;
  std::shared_ptr<const Document> doc_;
  bool stale_ = true;
};

}  // namespace reports
