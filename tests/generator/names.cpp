/*
 * Draws Filipino-style person names from fixed lists and turns them into text. A drawn name is
 * kept as list indices plus a sex flag, so picking a name and spelling it out are separate steps:
 * DrawName consumes the random generator, while Surname, FirstName and FullName only look up and
 * join. NurseName and DoctorName do both at once and return finished text. The sequence of draws
 * is part of the result: adding, dropping or reordering one changes what the same seed yields from
 * there on.
 */
#include "generator/names.h"

namespace generator {

namespace {

// Most common first: the draw favours the front of each list.
const char* const kSurnames[] = {
    "SANTOS", "REYES", "CRUZ", "DELA CRUZ", "BAUTISTA", "GARCIA", "MENDOZA", "DEL ROSARIO", "RAMOS", "DE GUZMAN", "AQUINO",
    "CASTILLO", "VILLANUEVA", "DE LEON", "TORRES", "DELOS SANTOS", "GONZALES", "FERNANDEZ", "SAN JOSE", "LOPEZ", "FLORES",
    "RIVERA", "TAN", "SANTIAGO", "DELA PAZ", "PASCUAL", "DELOS REYES", "DIZON", "NAVARRO", "STA. MARIA", "SALAZAR", "DEL MUNDO",
    "MERCADO", "AGUILAR", "SAN PEDRO", "SORIANO", "MANALO", "DE JESUS", "VALDEZ", "CORPUZ", "STA. ANA", "MARQUEZ", "LIM",
    "DELA ROSA", "GUTIERREZ", "MORALES", "SAN JUAN", "ROXAS", "DIAZ", "PE\u00D1A", "CASTRO", "DE VERA", "DEL PILAR",
    "DELA VEGA", "D'ANGELO", "DELOS ANGELES", "ABELLA", "AGBAYANI", "ALVAREZ", "ANDRADA", "ARCEO", "BALAGTAS", "BALTAZAR",
    "BERNARDO", "CABRERA", "CAPARAS", "CARPIO", "CHUA", "CO", "CORTEZ", "CUSTODIO", "DAVID", "DE CASTRO", "DIMAANO", "DOMINGO",
    "ENRIQUEZ", "ESGUERRA", "ESPIRITU", "ESTRADA", "EVANGELISTA", "FAJARDO", "FRANCISCO", "GALANG", "GATCHALIAN", "GO", "GOMEZ",
    "HERNANDEZ", "IBA\u00D1EZ", "ILAGAN", "JAVIER", "JIMENEZ", "LACSON", "LAUREL", "LEGASPI", "LIWANAG", "LUNA", "MAGBANUA",
    "MALLARI", "MANALASTAS", "MANANSALA", "MARCELO", "MATEO", "MEDINA", "MIRANDA", "MU\u00D1OZ", "NATIVIDAD", "NEPOMUCENO",
    "NU\u00D1EZ", "OCAMPO", "O'NEIL", "ONG", "ORTIZ", "PADILLA", "PANGANIBAN", "PAREDES", "PEREZ", "PUNZALAN", "QUIAMBAO",
    "QUIMPO", "QUIZON", "RAMIREZ", "REGALADO", "ROBLES", "RODRIGUEZ", "ROSALES", "SALVADOR", "SAMONTE", "SAN DIEGO", "SAN MIGUEL",
    "SANCHEZ", "SARMIENTO", "SERRANO", "SIY", "STA. CRUZ", "STA. ROMANA", "SUAREZ", "SY", "TAMAYO", "TOLENTINO", "UY",
    "VALENZUELA", "VELASCO", "VERGARA", "VILLAR", "VILLAREAL", "YAP", "ZAMORA", "ZU\u00D1IGA", "ABAD", "ACOSTA", "ADRIANO",
    "ALCANTARA", "AMBROSIO", "ANGELES", "ANTONIO", "ARAGON", "AVILA", "BAYANI", "BELTRAN", "BONIFACIO", "BUENAVENTURA",
    "CALIMLIM", "CANLAS", "DAYRIT", "DELA CERNA", "DEL CASTILLO", "SAN AGUSTIN", "SAN GABRIEL", "STA. INES", "D'SOUZA", "O'CAMPO",
    "DE LA TORRE", "DELOS TRINOS", "MACARAEG", "TIMBOL", "YUMUL", "ZAPANTA",
};

const char* const kMaleNames[] = {
    "JUAN", "JOSE", "ANTONIO", "PEDRO", "ROBERTO", "RAMON", "EDUARDO", "RICARDO", "MARK ANTHONY", "JOHN PAUL", "MARIO", "MANUEL",
    "FERDINAND", "ROGELIO", "ERNESTO", "ROLANDO", "DANILO", "ARNEL", "JAYSON", "MICHAEL", "CHRISTIAN", "KENNETH", "JEROME",
    "RENATO", "RODRIGO", "FRANCISCO", "BENJAMIN", "ALFREDO", "ROMEO", "NI\u00D1O", "VICENTE", "ARTURO", "EMMANUEL",
    "RAFAEL", "GABRIEL", "JOSHUA", "ANGELO", "CARLO", "PAOLO", "JOMAR", "NOEL", "REYNALDO", "WILFREDO", "EFREN", "CESAR",
    "LEONARDO", "FELIPE", "ARMANDO", "NESTOR", "JOSE MARI", "JUAN CARLOS", "SANTIAGO", "BAYANI", "DIOSDADO", "CRISANTO",
};

// Indexed separately from the male list, so a first-name index means nothing without the sex flag:
// 0 is MARIA here and JUAN there.
const char* const kFemaleNames[] = {
    "MARIA", "ANA", "ROSARIO", "TERESITA", "MARIA LOURDES", "CARMELITA", "ELENA", "GLORIA", "LIZA", "MARICEL", "MARIA CRISTINA",
    "JOCELYN", "LORNA", "MYLENE", "MARILOU", "ROWENA", "GRACE", "JENNIFER", "KRISTINE", "ANGELICA", "PRINCESS", "NICOLE",
    "JASMINE", "CHARMAINE", "REMEDIOS", "CORAZON", "ESTRELLA", "LEONORA", "PERLA", "MILAGROS", "JOSEFINA", "IMELDA", "ROSALINDA",
    "EVANGELINE", "MA. TERESA", "ANNALYN", "LUZVIMINDA", "FE", "CONCEPCION", "NORMA", "DOLORES", "AMELIA", "SHEILA", "MARY JOY",
    "MARIA CLARA", "CRISTINA", "ROCHELLE", "ANGELA", "BEATRIZ", "SALVACION", "PACITA", "FLORDELIZA", "MA. VICTORIA", "PATRICIA",
};

// Gives the length as int so that the index arithmetic below stays in one signed type.
constexpr int count(const auto& list) { return int(std::size(list)); }

// Built on the first call and shared by patients, nurses and doctors. The size comes from the
// list, so a surname can be added without touching this, though it shifts the draws.
const Weighted& surnames() {
  static const Weighted w = Weighted::Zipf(std::size(kSurnames), 0.75);
  return w;
}
// The first call builds both tables, whichever sex is asked for.
const Weighted& firstNames(bool female) {
  static const Weighted male = Weighted::Zipf(std::size(kMaleNames), 0.8);
  static const Weighted women = Weighted::Zipf(std::size(kFemaleNames), 0.8);
  return female ? women : male;
}

}  // namespace

// The caller decides the sex; everything else is drawn here, in the order surname, first name,
// middle name. When the middle name is left out its draw is skipped too, so the number of draws
// varies from name to name.
Name DrawName(Rng& rng, bool female) {
  Name n;
  n.female = female;
  n.last = surnames()(rng);
  n.first = firstNames(female)(rng);
  // A middle name is the mother's surname; a few registrations leave it out.
  if (!rng.chance(0.04)) n.middle = surnames()(rng);
  return n;
}

// The remainder wraps an index past the end back to the front of the list. It does not help a
// negative one, so callers test middle >= 0 before passing it.
const char* Surname(int i) { return kSurnames[i % count(kSurnames)]; }

const char* FirstName(const Name& n) {
  return n.female ? kFemaleNames[n.first % count(kFemaleNames)] : kMaleNames[n.first % count(kMaleNames)];
}

// Last 0, first 0 and middle 1 for a male give "SANTOS, JUAN REYES"; without a middle name the
// text ends after JUAN.
std::string FullName(const Name& n) {
  std::string s = Surname(n.last);
  s += ", ";
  s += FirstName(n);
  if (n.middle >= 0) {
    s += ' ';
    s += Surname(n.middle);
  }
  return s;
}

// Takes a single surname draw and no first name, so two nurses can easily come out with the same
// text.
std::string NurseName(Rng& rng) { return std::string("RN ") + Surname(surnames()(rng)); }

// The sex is drawn first, female 45% of the time, and then the name. The middle name is cut to an
// initial: SANTOS, JUAN with middle REYES becomes "DR. SANTOS, JUAN R."
std::string DoctorName(Rng& rng) {
  const Name n = DrawName(rng, rng.chance(0.45));
  std::string s = std::string("DR. ") + Surname(n.last) + ", " + FirstName(n);
  if (n.middle >= 0) {
    s += ' ';
    // Takes one byte, which is a whole letter only because every listed surname starts with a
    // plain A to Z.
    s += Surname(n.middle)[0];
    s += '.';
  }
  return s;
}

}  // namespace generator
