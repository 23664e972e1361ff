#pragma once
// The ward request entry: medicines requested from the pharmacy (frmPHEntry) or supplies from
// central supply (frmCSEntry) for one confined patient or registered out-patient, written as rows
// of the station nurse log book in one transaction.
//
// The items are typed into the grid mshflexEntry through one editor, txtEntry, that floats over
// the current cell: only Enter writes the typed text into a cell, leaving a cell drops it. The
// Enter on a code looks the item up and checks it (formulary, stock, status, duplicate, already
// requested); the Enter on a quantity checks it against the stock and prices the row. A new
// empty row follows as soon as the last row is complete.
//
// The two forms are one class; WardEntrySettings holds what the supply form does differently.
#include <QString>
#include <QStringList>

#include <array>
#include <memory>

#include "platform/ui/form.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
namespace ui {
class FlexGrid;
}
namespace Ui {
class WardRequestEntry;
}

struct WardEntrySettings {
  const char* formName;
  const char* caption;
  const char* kind;          // the request kind written to the log book, "PH" or "CS"
  const char* location;      // the stock location, "20" pharmacy or "21" central supply
  const char* listTitle;     // the caption of the item pick list
  const char* duplicateText; // the refusal of an item already in another row
  const char* auditText;     // the audit entry of a saved row, before the patient's name
  const char* formLog;       // the activity log's name of the form ("" writes no activity log)
  const char* userUpdate;    // the user-update log's action ("" writes none)
  const char* savedText;     // the message after a save ("" shows none)
  bool pharmacy;             // formulary question, red-tag and closed-account tests, site argument
  bool supplyPricing;        // out-patients pay the out-patient price; registration must be current
  std::array<int, 3> skippedAfterCode;  // the columns the editor skips once a code is entered
};

class WardRequestEntry : public ui::Form {
  Q_OBJECT
 public:
  enum Column { kNo = 0, kCode = 1, kDescription = 2, kFreq = 3, kQuantity = 4, kAmount = 5, kRemarks = 6, kGeneric = 7, kPrice = 8,
                kPriceIn = 9 };
  static constexpr int kColumns = 10;

  explicit WardRequestEntry(const WardEntrySettings& settings);
  ~WardRequestEntry() override;

  const WardEntrySettings& settings() const { return settings_; }

  QGroupBox* Frame1;
  QGroupBox* Frame2;
  QLineEdit* txtPname;
  QLineEdit* txtHospNum;
  QLineEdit* txtIdNum;
  QLineEdit* txtRoomNo;
  QLineEdit* txtAgeSex;
  std::array<QRadioButton*, 3> optType{};  // 1 "&OPD Patients", 2 "&Confined Patients"
  QGroupBox* fmeItemList;
  ui::FlexGrid* mshflexEntry;
  QLineEdit* txtEntry;
  std::array<QPushButton*, 3> cmdMedOption{};  // 0 "&Save", 1 "&Cancel", 2 "&Delete"
  QLabel* lblMessage;

  // The doctor written into each row: the accepted patient's own attending doctor.
  QString AttendingDoctor() const { return doctor_; }
  int LastItemNo() const { return lastItemNo_; }

  // The grid's protocol.
  void PutTextBox(int Col, int Row);
  bool ExcemptCol(int Col) const;
  bool CompleteRow(int Row) const;
  void AddRow(int Row);
  void DeleteRow(int Row);
  bool Check_Code(const QString& Code) const;
  bool QualifiedRow(int Row) const;

  void cmdMedOption_Click(int Index);

 protected:
  void Form_Load() override;
  void Form_Activate() override;
  void Form_Unload(bool& cancel) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // Patient
  void txtPname_Enter();
  bool Load_ConfinedPatient(const QString& SearchText);
  bool Check_OPDAccount(const QString& SearchText);
  bool Check_OPDStatus(const QString& IdNum);
  // Tells the refusal, then turnAway.
  bool refusePatient(const QString& text, const QString& title, int style);
  // The boxes go back to the patient accepted before (empty with none); the item list and Save stay
  // as they were. Returns False, the look-up's answer.
  bool turnAway();
  // The boxes and the doctor of the patient accepted last, or empty ones.
  void showAccepted();
  // Gives up the accepted patient and locks the item list until another one is accepted.
  void clearPatient();
  // The other patient type chosen: the accepted patient, and the rows priced for it, are given up.
  void optType_Click();
  // Of the patient accepted last, whatever the option buttons show now.
  bool outPatient() const;

  // Grid
  void prepareGrid();
  void enterCell();
  void leaveCell(int row, int col);
  void editorKey(int key);
  // False when the column's handling refused the Enter (the key ends there).
  bool commitCell(int col);
  bool lookUpItem();
  bool lookUpDosage();
  // Checks the quantity against the stock and above zero, then writes it and the amount.
  bool applyQuantity(int row, const QString& quantity);
  // Writes the quantity and its amount at the accepted patient's price, unchecked.
  void priceQuantity(int row, const QString& quantity);
  void Get_StockOnHand(const QString& ItemID);
  void moveTo(int row, int col);
  int nextColumn(int col) const;
  QString cell(int row, int col) const;
  void setCell(int row, int col, const QString& text);
  void blankCells(int row, int from, int to);
  void placeEditor();
  void showHint();
  bool editorColumnNumeric() const;

  // Save
  void save();
  QString rowStatement(int row, const QString& when, const QString& user) const;
  void log(const QString& text) const;

  const WardEntrySettings& settings_;
  std::unique_ptr<Ui::WardRequestEntry> ui_;
  std::array<int, 8> colMaxLen_{};
  std::array<int, 8> excemptCols_{};  // outlives a closing of the form: kept for the run
  int lastItemNo_ = 1;
  int editorRow_ = 1, editorCol_ = 1;  // where the editor stands
  bool quiet_ = false;                 // structural changes raise no cell events
  QString doctor_;  // of the patient the boxes show
  // The patient accepted last, as his look-up filled the boxes: what a save charges. Empty with none.
  struct Patient {
    QString name, hospNum, idNum, roomNo, doctor;
  };
  Patient accepted_;
  QString patientType_;  // "I" or "O" of the patient accepted last: what the rows are priced for; "" till then
};

class frmPHEntry : public WardRequestEntry {
  Q_OBJECT
 public:
  frmPHEntry();
};

class frmCSEntry : public WardRequestEntry {
  Q_OBJECT
 public:
  frmCSEntry();
};
