// Medicines and supplies: the item master, item classifications, stock on hand per location
// ('20' pharmacy, '21' central supply), the stock card (one row per movement, written by the
// drug master component) and the inventory switches.
#include "platform/db/connection.h"
#include "platform/db/quote.h"
#include "platform/db/registry.h"
#include "platform/db/statement.h"

// Status: True for an inactive item. PNF: on the national formulary. IsGeneric: a generic item.
KAVDELL_SCHEMA(R"(CREATE TABLE INVENTORY..tbInvMaster (
    ItemID varchar(20) NOT NULL, ItemName varchar(120), GenericName varchar(120), ClassificationID varchar(5),
    Unit varchar(10), SellingPriceIn money, SellingPriceOut money, Status bit, PNF bit, IsGeneric bit))");
// The code is unique, so a join on ItemID, such as the classification check before a charge, finds
// at most one master row for an item.
KAVDELL_SCHEMA("CREATE UNIQUE INDEX ixInvMaster_ItemID ON INVENTORY..tbInvMaster (ItemID)");
KAVDELL_SCHEMA("CREATE INDEX ixInvMaster_Name ON INVENTORY..tbInvMaster (ItemName)");
// The pick list by generic name.
KAVDELL_SCHEMA("CREATE INDEX ixInvMaster_Generic ON INVENTORY..tbInvMaster (GenericName)");

// CheckPNF: items of the classification are subject to the formulary question.
KAVDELL_SCHEMA(R"(CREATE TABLE INVENTORY..tbInvClassification (
    ClassificationID varchar(5) NOT NULL, ClassificationName varchar(60), CheckPNF bit))");
// ClassificationID may be null in the item master and no foreign key ties it to this table. An
// item with a missing or unknown classification therefore drops out of the inner join of the
// formulary check, which then returns no row, the same as for CheckPNF = 0.
KAVDELL_SCHEMA("CREATE UNIQUE INDEX ixInvClassification_ID ON INVENTORY..tbInvClassification (ClassificationID)");

KAVDELL_SCHEMA(R"(CREATE TABLE INVENTORY..tbinvent (
    ItemID varchar(20) NOT NULL, LocationID varchar(5) NOT NULL, OnHand float, ReorderLevel float))");
// Unique by the pair: an item may be stocked at both '20' and '21', but has one quantity row at
// each.
KAVDELL_SCHEMA("CREATE UNIQUE INDEX ixinvent_Item ON INVENTORY..tbinvent (ItemID, LocationID)");

// The columns follow the order in which the drug master component receives a movement.
KAVDELL_SCHEMA(R"(CREATE TABLE INVENTORY..tbInvStockCard (
    StockCardID int IDENTITY(1,1), HospNum varchar(10), IdNum varchar(10), ItemID varchar(20), TransDate datetime,
    RefNum varchar(20), Quantity float, UnitCost money, Amount money, UserID varchar(20), Dosage varchar(10),
    Remarks varchar(100), LocationID varchar(5), DoctorID varchar(10), RoomID varchar(10), Discount money,
    RevenueID varchar(5), StockCardRevenueID varchar(5), RequestNum varchar(20), LotNo varchar(20),
    ExpiryDate datetime, Generic varchar(1), TransType varchar(1), Balance float, PostedDate datetime))");
// Serves one item's movements at one location in date order. It is not unique, since several
// movements may carry the same time.
KAVDELL_SCHEMA("CREATE INDEX ixInvStockCard_Item ON INVENTORY..tbInvStockCard (ItemID, LocationID, TransDate)");
// For a span of dates across items, which the index above serves poorly because TransDate comes
// last in it.
KAVDELL_SCHEMA("CREATE INDEX ixInvStockCard_TransDate ON INVENTORY..tbInvStockCard (TransDate)");
KAVDELL_SCHEMA("CREATE INDEX ixInvStockCard_Patient ON INVENTORY..tbInvStockCard (IdNum, RefNum)");

// Both the key and the value are text, so a switch is compared with '0' as a string, not as a
// number.
KAVDELL_SCHEMA(R"(CREATE TABLE INVENTORY..tbInvSwitch (
    IDKey varchar(5) NOT NULL, Description varchar(100), KeyValue varchar(20)))");
KAVDELL_SCHEMA("CREATE UNIQUE INDEX ixInvSwitch_Key ON INVENTORY..tbInvSwitch (IDKey)");

namespace {

// Plain inserts with no check for existing rows: a second run would fail on the unique indexes.
// The set-up runs the seeds only with --demo and only where no schema version was recorded before.
void seed(db::Connection& conn) {
  // CheckPNF belongs to the classification and is separate from an item's own PNF. Item 10003
  // (STER) has PNF 0 and still gets a row from the check, while 10005 (MUCO) gets none.
  conn.Execute("INSERT INTO INVENTORY..tbInvClassification (ClassificationID, ClassificationName, CheckPNF) VALUES "
               "('RESP', 'RESPIRATORY MEDICINES', 1), ('STER', 'CORTICOSTEROIDS', 1), ('MUCO', 'MUCOLYTICS', 0), "
               "('SUPP', 'RESPIRATORY SUPPLIES', 0), ('DISP', 'DISPOSABLES', 0)");

  // One entry feeds two tables: the last two members go to the stock row, the rest to the item
  // master. The entries below are positional, so the member order must not change on its own.
  struct Item {
    const char *id, *name, *generic, *classification, *unit;
    double priceIn, priceOut;
    // In the order of the three flags in each entry: 10004 has 0, 1, 1, so it is active, on the
    // formulary and a generic item.
    int inactive, pnf, generic_;
    const char* location;
    double onHand;
  };
  // The company price seed repeats six of these codes with their locations, at ten percent above
  // priceIn (10001: 38.50 gives 42.35). Nothing links the two lists, so a changed code, location
  // or price has to be changed there too. Item 10007 has no stock and 10009 is inactive with 30 on
  // hand, which gives the demo both cases.
  const Item items[] = {
      {"10001", "VENTOLIN 2.5MG/2.5ML NEBULE", "SALBUTAMOL", "RESP", "NEB", 38.50, 35.00, 0, 1, 0, "20", 480},
      {"10002", "COMBIVENT UDV 2.5ML NEBULE", "IPRATROPIUM + SALBUTAMOL", "RESP", "NEB", 62.75, 58.00, 0, 1, 0, "20", 300},
      {"10003", "PULMICORT 500MCG/2ML RESPULE", "BUDESONIDE", "STER", "NEB", 145.00, 138.00, 0, 0, 0, "20", 120},
      {"10004", "SALBUTAMOL 2.5MG/2.5ML NEBULE (GENERIC)", "SALBUTAMOL", "RESP", "NEB", 18.00, 16.50, 0, 1, 1, "20", 900},
      {"10005", "FLUIMUCIL 600MG EFFERVESCENT TAB", "ACETYLCYSTEINE", "MUCO", "TAB", 32.00, 30.00, 0, 0, 0, "20", 200},
      {"10006", "SERETIDE 25/250 EVOHALER", "SALMETEROL + FLUTICASONE", "STER", "INH", 1350.00, 1290.00, 0, 0, 0, "20", 15},
      {"10007", "SOLU-CORTEF 100MG VIAL", "HYDROCORTISONE", "STER", "VIAL", 395.00, 380.00, 0, 1, 0, "20", 0},
      {"10008", "SODIUM CHLORIDE 0.9% 3ML NEBULE", "SODIUM CHLORIDE", "RESP", "NEB", 12.00, 11.00, 0, 1, 1, "20", 1000},
      {"10009", "AMINOPHYLLINE 250MG/10ML AMPULE", "AMINOPHYLLINE", "RESP", "AMP", 48.00, 45.00, 1, 1, 0, "20", 30},
      {"20001", "NEBULIZER KIT, ADULT", nullptr, "SUPP", "PC", 185.00, 175.00, 0, 0, 0, "21", 150},
      {"20002", "NEBULIZER KIT, PEDIATRIC", nullptr, "SUPP", "PC", 185.00, 175.00, 0, 0, 0, "21", 80},
      {"20003", "NASAL CANNULA, ADULT", nullptr, "SUPP", "PC", 65.00, 60.00, 0, 0, 0, "21", 240},
      {"20004", "NON-REBREATHER MASK WITH RESERVOIR", nullptr, "SUPP", "PC", 210.00, 200.00, 0, 0, 0, "21", 60},
      {"20005", "ABG SYRINGE, HEPARINIZED 3ML", nullptr, "DISP", "PC", 120.00, 115.00, 0, 0, 0, "21", 200},
      {"20006", "SUCTION CATHETER FR 14", nullptr, "DISP", "PC", 45.00, 42.00, 0, 0, 0, "21", 300},
      {"20007", "SPIROMETER MOUTHPIECE, DISPOSABLE", nullptr, "DISP", "PC", 35.00, 32.00, 0, 0, 0, "21", 500},
      {"20008", "BACTERIAL/VIRAL FILTER", nullptr, "DISP", "PC", 150.00, 140.00, 0, 0, 0, "21", 90},
      {"20009", "VENTURI MASK KIT", nullptr, "SUPP", "PC", 260.00, 250.00, 0, 0, 0, "21", 40},
      {"20010", "INCENTIVE SPIROMETER (TRIFLO)", nullptr, "SUPP", "PC", 480.00, 460.00, 0, 0, 0, "21", 25},
  };
  for (const Item& i : items) {
    // The inactive flag goes into Status unchanged, so 1 there means the item is not in use.
    // Prices pass through Fixed with 2 decimals because the members are doubles and the columns
    // money.
    conn.Execute(db::Sql(QStringLiteral("INSERT INTO INVENTORY..tbInvMaster (ItemID, ItemName, GenericName, ClassificationID, Unit, "
                                "SellingPriceIn, SellingPriceOut, Status, PNF, IsGeneric) VALUES (%1, %2, %3, %4, %5, %6, %7, %8, %9, %10)"),
        i.id, i.name, i.generic, i.classification, i.unit, db::SqlValue::Fixed(i.priceIn, 2), db::SqlValue::Fixed(i.priceOut, 2), i.inactive, i.pnf, i.generic_));
    // The reorder level is 10 for every item, so 10007 with 0 on hand starts below it and 10006
    // with 15 just above. No stock card row is written for this opening quantity, so the card's
    // movements alone do not add up to OnHand.
    conn.Execute(db::Sql(QStringLiteral("INSERT INTO INVENTORY..tbinvent (ItemID, LocationID, OnHand, ReorderLevel) VALUES (%1, %2, %3, 10)"),
        i.id, i.location, i.onHand));
  }

  conn.Execute("INSERT INTO INVENTORY..tbInvSwitch (IDKey, Description, KeyValue) VALUES "
               "('12', 'ALLOW NEGATIVE STOCK ON HAND', '0'), "
               "('47', 'PRINT STOCK CARD AFTER POSTING', '0'), "
               "('89', 'SOCIALIZED PRICING OF MEDICINES AND SUPPLIES', '0')");
}
KAVDELL_SEED(30, "medicines, supplies and stock on hand", seed);

}  // namespace
