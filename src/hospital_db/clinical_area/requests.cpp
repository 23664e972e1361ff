// The department's requests and their results.
//
// tbPulmoMaster: one row per charged line of a request save (in-patient, out-patient and
// receivable entry), in the order of the save's values: the patient, the request number, the item,
// its amount, the attending doctor, the patient type ('I', 'O'), the slip (the charge-slip number,
// or for a cash-basis patient the official receipt, "OR..."), the user who processed it, the nurse
// request it answers, the result-form type, the quantity, the line's class ('0' the department's
// own exam, '1' another department's charge such as a doctor's fee, '' oxygen), its department
// (revenue code), 'Y' for a STAT request, a remark and the requesting doctor's name as typed.
// TransDate is when it was saved. RequestStatus: 'X' waiting for a result, 'W' result saved, 'R'
// revoked (with the reason); Printed 'Y' once its request form was printed.
//
// tbPulmoResult: one stored result per request. The values are positional: a result form keeps
// its boxes in Result0, Result1, ... in the order of its boxes; the header (dates, doctors, user)
// comes from the result save, the named columns from the forms that have such boxes (the blood-gas
// form keeps its sample data in SampleNum to Temperature and its values in Result1 to Result19;
// the detailed form keeps its check boxes in Interpret, or at two sites in the is... columns).
#include "platform/db/registry.h"

KAVDELL_SCHEMA(R"(CREATE TABLE CLINICAL_AREA..tbPulmoMaster (
    RequestNum varchar(20) NOT NULL, HospNum varchar(10), IdNum varchar(10), ItemID varchar(20), Amount money,
    DoctorID varchar(10), PatientType varchar(1), RefNum varchar(30), UserID varchar(20), NurseRequestNum varchar(20),
    FormType varchar(1), Quantity float, ClassFlag varchar(1), RevenueID varchar(5), Stat varchar(1),
    Remarks varchar(200), DoctorName varchar(100), TransDate datetime, RequestStatus varchar(1),
    ReasonCancellation varchar(200), Printed varchar(1)))");
KAVDELL_SCHEMA("CREATE UNIQUE INDEX ixPulmoMaster_RequestNum ON CLINICAL_AREA..tbPulmoMaster (RequestNum)");
KAVDELL_SCHEMA("CREATE INDEX ixPulmoMaster_TransDate ON CLINICAL_AREA..tbPulmoMaster (TransDate)");
KAVDELL_SCHEMA("CREATE INDEX ixPulmoMaster_Patient ON CLINICAL_AREA..tbPulmoMaster (IdNum, RequestStatus)");
KAVDELL_SCHEMA("CREATE INDEX ixPulmoMaster_RefNum ON CLINICAL_AREA..tbPulmoMaster (RefNum)");

KAVDELL_SCHEMA(R"(CREATE TABLE CLINICAL_AREA..tbPulmoResult (
    RequestNum varchar(20) NOT NULL, Interpretation varchar(4000),
    Result0 varchar(60), Result1 varchar(60), Result2 varchar(60), Result3 varchar(60), Result4 varchar(60),
    Result5 varchar(60), Result6 varchar(60), Result7 varchar(60), Result8 varchar(60), Result9 varchar(60),
    Result10 varchar(60), Result11 varchar(60), Result12 varchar(60), Result13 varchar(60), Result14 varchar(60),
    Result15 varchar(60), Result16 varchar(60), Result17 varchar(60),
    HospNum varchar(10), IdNum varchar(10), ItemID varchar(20), TransDate datetime, ResultDate datetime,
    PatientType varchar(1), UserID varchar(20), DoctorID varchar(10), Pulmonologist varchar(10),
    Interpret varchar(200), Rt2 varchar(100), Diagnosis varchar(200), ABG varchar(100), RT varchar(60),
    CaseNum varchar(20), Result18 varchar(60), Result19 varchar(60), SampleNum varchar(30), AccessionNum varchar(30),
    TimeAnalysis datetime, TimeDrawn datetime, SampleType varchar(30), Temperature varchar(30), TimeCollect datetime,
    isNormalAcid bit, isFullCompensate bit, isPartialCompensate bit, isUnCompensate bit, isMixed bit, isRespiratory bit,
    isMetabolic bit, isAllenTest bit, isCombined bit, isAcidosis bit, isAlkalosis bit, isAdequate bit, isMoreAdequate bit,
    isInAdequate bit, isMild bit, isModerate bit, isSevere bit, isVerySevere bit))");
KAVDELL_SCHEMA("CREATE UNIQUE INDEX ixPulmoResult_RequestNum ON CLINICAL_AREA..tbPulmoResult (RequestNum)");
KAVDELL_SCHEMA("CREATE INDEX ixPulmoResult_ResultDate ON CLINICAL_AREA..tbPulmoResult (ResultDate)");
