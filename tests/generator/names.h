#pragma once
// Filipino names as a hospital's registration sees them, in capitals: surnames in their
// shared-prefix families (DE GUZMAN, DEL ROSARIO, DELA CRUZ, DELOS SANTOS, SAN JOSE, STA. MARIA)
// among a long tail, a few very common (Zipf), some with an apostrophe (D'ANGELO) or an Ñ (PEÑA).
// Texts are UTF-8.
#include <string>

#include "generator/random.h"

namespace generator {

struct Name {
  int last = 0, first = 0, middle = -1;  // middle -1: none
  bool female = false;
};

Name DrawName(Rng& rng, bool female);
const char* Surname(int i);
const char* FirstName(const Name& n);
// "LAST, FIRST MIDDLE", as the census and the cashier print a name.
std::string FullName(const Name& n);
// A nurse as the stations sign their orders: "RN DIMAANO".
std::string NurseName(Rng& rng);
// A doctor as the requests carry him: "DR. RAMIREZ, JOSE M."
std::string DoctorName(Rng& rng);

}  // namespace generator
