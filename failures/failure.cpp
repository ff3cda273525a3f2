/*
 * Joins the code that failureCode looks up with the caller's place and reason, both copied
 * unchanged.
 */
#include "failures/failure.hpp"

namespace orma {

std::string failureMessage(Failure failure, std::string_view place, std::string_view reason) {
  std::string text = "\r\nrun-time error ";
  text += failureCode(failure);
  text += ": ";
  text += place;
  text += "\r\n- ";
  text += reason;
  text += "\r\n";
  return text;
}

}  // namespace orma
