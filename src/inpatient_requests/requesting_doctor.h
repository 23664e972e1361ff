#pragma once
// The requesting doctor's boxes of a charge screen. Enter in the code box looks the code up
// ("0" opens the name box for a doctor outside the list); Enter in the name box goes on to the
// grid; the "..." button looks the doctor up by the name typed. A doctor found fills both boxes.
//
//   m_doctor = new RequestingDoctor(this, txtDoctorID, txtDoctor, cmdDoctor, grdInput);
#include <QObject>

class QAbstractButton;
class QLineEdit;
class QWidget;

class RequestingDoctor : public QObject {
 public:
  RequestingDoctor(QObject* parent, QLineEdit* code, QLineEdit* name, QAbstractButton* search, QWidget* next);

  void CodeEntered();   // Enter in the code box
  void SearchByName();  // the "..." button

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void found(const QString& name);

  QLineEdit* code_;
  QLineEdit* name_;
  QWidget* next_;
};
