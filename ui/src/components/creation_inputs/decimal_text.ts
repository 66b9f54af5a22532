// Bids, prices and ratings travel as decimal text: 1 to 7 digits, optionally a point and 1 or 2
// digits. The text is sent as typed, so it is checked as text, not as a parsed number.
const DECIMAL_TEXT = /^\d{1,7}(?:\.\d{1,2})?$/;

export function isDecimalText(text: string): boolean {
  return DECIMAL_TEXT.test(text);
}

export function isPositiveDecimalText(text: string): boolean {
  return DECIMAL_TEXT.test(text) && Number(text) > 0;
}

/** A category, brand or similar identifier: 1 to 20 digits, not starting with 0. */
export function isCategoryIdText(text: string): boolean {
  return /^[1-9]\d{0,19}$/.test(text);
}

/** An ASIN as the inputs accept it: 10 capital letters or digits. */
export function isAsinText(text: string): boolean {
  return /^[A-Z0-9]{10}$/.test(text);
}
