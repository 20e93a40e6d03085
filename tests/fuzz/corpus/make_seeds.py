#!/usr/bin/env python3
"""Writes the seed inputs of the fuzz targets into the folders beside this script.

The seeds are kept in the repository as well; this script is their readable source,
because several of them hold control bytes and the print_using ones are binary.
Run it from anywhere after changing a seed; it rewrites every seed it knows of and
leaves other files alone.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def write(target, name, data):
    folder = os.path.join(HERE, target)
    os.makedirs(folder, exist_ok=True)
    if isinstance(data, str):
        data = data.encode("latin-1")
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


# ---- val_parse_fuzz: the whole input is the text read as a number ---------------------

VAL = {
    # Sign, blanks and exponents in each letter the reader accepts.
    "signed_decimal": "-3.45",
    "plus_sign_leading_blanks": "   +12.5",
    "exponent_e_form": "1.5E+3",
    "exponent_d_form": "-2.25D-4",
    # Blanks and TABs are skipped between digits, around the point and in the exponent.
    "blanks_and_tabs_between_digits": "- 1 2\t3 . 4\t5",
    "blank_inside_exponent": "1.0E - 1 2",
    # A second sign, point or comma ends the number.
    "comma_decimal": "3,45",
    "second_point": "1.2.3",
    "double_sign": "+-3",
    # Pieces without a digit read as zero.
    "exponent_without_mantissa": "E5",
    "negative_zero": "-0.000E7",
    # 18 and 19 significant digits, 2^53 + 1 and 2^64 + 1: rounding to the 64-bit mantissa.
    "eighteen_digits": "123456789012345678",
    "nineteen_digits": "1234567890123456789",
    "two_pow_53_plus_one": "9007199254740993",
    "two_pow_64_plus_one": "18446744073709551617",
    "leading_zeros_both_sides": "0000000000000000000012.50000000000000000000",
    "many_fraction_zeros": "0.0000000000000000000000000000000000000000000001",
    # Near the ends of the extended range and far past them.
    "largest_extended": "1.18973149535723176502E4932",
    "past_largest_extended": "2E4932",
    "below_smallest_extended": "1E-4952",
    "exponent_over_18_digits": "1E12345678901234567890",
    "exponent_leading_zeros": "5E-000000000000000000000000003",
    # &H, &O, &B: 64-bit two's complement, one bit too many is an overflow.
    "hex_all_ones": "&HFFFFFFFFFFFFFFFF",
    "hex_one_bit_too_many": "&H10000000000000000",
    "hex_mixed_case_leading_blanks": "  &h7fffFFFFffffFFFF",
    "octal_64_bits": "&O1777777777777777777777",
    "octal_one_bit_too_many": "&o2000000000000000000000",
    "binary_64_ones": "&B" + "1" * 64,
    "binary_65_digits": "&b1" + "0" * 64,
    "ampersand_alone": "&",
    "hex_blank_after_letter": "&H 1F",
    # What C reads as a number but this reader does not.
    "nan_text": "NaN",
    # Line ends and odd bytes after and inside a number.
    "crlf_after_number": "-3.45\r\n",
    "ctrl_z_after_number": "8.5\x1a",
    "nul_inside_number": "12\x0034",
}

# ---- entry_grammar_fuzz: the input is a stream of typed keys -------------------------------

ENTRY = {
    "single_plain": "-12.5",
    "single_exponent": "1.5E+3",
    # The largest and smallest singles and one step past each.
    "single_largest_leading_digits": "3402823E33",
    "single_past_largest": "3402824E33",
    "single_largest_with_fraction": "3402823.9E32",
    "single_smallest_leading_digits": "1401298E-51",
    "single_below_smallest": "1401297E-51",
    "single_43_zeros_after_point": "." + "0" * 43 + "1",
    "single_44_zeros_after_point": "." + "0" * 44 + "1",
    "single_nine_digits_with_fraction": "1.23456789",
    "single_long_integer": "123456789012345678901234567890",
    "single_exponent_after_zero": "0E5",
    "single_exponent_leading_zero": "1E05",
    "single_huge_exponent": "1E9999999999999999",
    "leading_zero_integer": "0012",
    "quoted_number": "\"12.5\"",
    "quoted_number_trailing_text": "\"12.5\"x",
    # Integers at the 16-bit limits, in decimal, hex and octal.
    "integer_largest": "32767",
    "integer_past_largest": "32768",
    "integer_smallest": "-32768",
    "hex_ffff": "&HFFFF",
    "hex_10000": "&H10000",
    "octal_177777": "&o177777",
    "radix_binary_letter": "&B101",
    # Text entries: a comma ends an unquoted one, quotes let it in.
    "text_with_comma": "abc,def",
    "text_quoted_comma": "\"abc,def\"",
    # Editing and control keys arrive as bytes in the stream and must be refused.
    "backspace_tab_enter": "12\x083\t4\r",
    "escape_mid_entry": "-3.\x1b4",
    "extended_keys": "1\x00\x4b2\x00\x4d3\x00\x53",
    "nul_and_ctrl_z": "\x00\x1a7.5",
    "crlf_and_lfcr": "1.5\r\n2\n\r",
}

# ---- gain_field_fuzz: the input is one data line (or several) ------------------------------

# Azimuth right-aligned in columns 1-3, other columns up to 25, the gain in the ten
# characters from column 26, and one more column after it as real tables have.
def data_line(azimuth, gain_field, tail="     1.23"):
    head = f"{azimuth:>3}" + "    90.00     0.00    "
    assert len(head) == 25
    return head + gain_field + tail


GAIN = {
    "point_lf": data_line("0", "     -3.45") + "\n",
    "point_cr": data_line("1", "     12.07") + "\r",
    "point_crlf": data_line("2", "    -99.99") + "\r\n",
    "point_lfcr": data_line("3", "      0.00") + "\n\r",
    "comma_decimal_crlf": data_line("0", "     -3,45") + "\r\n",
    "comma_decimal_lf": data_line("359", "   -123,45") + "\n",
    # A seven-character last column: the comma stands at position 5 of the field.
    "comma_short_last_field": data_line("45", "  -3,45", tail="") + "\r\n",
    # More or fewer than two decimals: the repair keeps the last two characters only.
    "comma_three_decimals": data_line("90", "   -3,456") + "\n",
    "comma_one_decimal": data_line("90", "     -3,4") + "\n",
    "comma_first_position": data_line("5", ",45       ") + "\n",
    "two_commas": data_line("6", "  -3,45,67") + "\n",
    "comma_and_point": data_line("7", "  1.234,56") + "\n",
    "blanks_inside_gain": data_line("8", "  - 3 . 4") + "\n",
    "tab_inside_gain": data_line("9", "\t-3.45\t   ") + "\n",
    "exponent_gain": data_line("10", "   1.5E+01") + "\n",
    "huge_gain": data_line("11", "  1D+300  ") + "\n",
    "tiny_gain": data_line("12", " -1E+4000 ") + "\n",
    "hex_gain": data_line("13", "&HFFFF    ") + "\n",
    "empty_gain": data_line("14", "          ") + "\n",
    "ctrl_z_in_gain": data_line("15", "   -3\x1a.45") + "\n",
    "nul_in_gain": data_line("16", "  -3\x00.45  ") + "\n",
    "ctrl_z_end_of_file": data_line("360", "     -8.20") + "\r\n\x1a",
    "line_shorter_than_column": "  0    90.00     0.00\r\n",
    "line_ends_at_column": data_line("0", "", tail="")[:25],
    "line_ends_inside_field": data_line("0", "  -3", tail=""),
    "field_without_tail": data_line("0", "     -3.45", tail=""),
    "two_lines_lf": data_line("0", "     -3.45") + "\n" + data_line("1", "     -3,46") + "\n",
}

# ---- print_using_fuzz: a structured input, decoded by the harness's Reader ----------------
#
# byte 0 odd : one field. Then a shape byte: bit 0 "+", bits 1-3 integer positions - 1,
#              bits 4-6 decimals; a kind byte (mod 3: 0 double, 1 float, 2 int64); the
#              value in host byte order (8, 4 or 8 bytes).
# byte 0 even: the general formatter. Then int32 start, int32 exponent, a sign byte
#              (bit 0), a digit count, that many digit bytes (each '0' + b % 11, so 10
#              gives ':'), and the mask as the rest.


def shape(mask):
    plus = mask.startswith("+")
    body = mask[1:] if plus else mask
    whole, _, frac = body.partition(".")
    assert set(whole) == {"#"} and 1 <= len(whole) <= 8 and set(frac) <= {"#"} and len(frac) <= 7
    return (1 if plus else 0) | ((len(whole) - 1) << 1) | (len(frac) << 4)


def one_double(mask, value):
    return bytes([1, shape(mask), 0]) + struct.pack("<d", value)


def one_float(mask, value):
    return bytes([1, shape(mask), 1]) + struct.pack("<f", value)


def one_integer(mask, value):
    return bytes([1, shape(mask), 2]) + struct.pack("<q", value)


def general(mask, digits, exponent, negative=False, start=0):
    codes = bytes(10 if d == ":" else int(d) for d in digits)
    return (bytes([0]) + struct.pack("<ii", start, exponent) + bytes([1 if negative else 0, len(codes)]) + codes +
            mask.encode("latin-1"))


INF = float("inf")
NAN = float("nan")

# One-field seeds are named after their mask: "plus" for a leading "+", then the
# integer positions and the decimals ("plus_1_2" is "+#.##").
PRINT = {
    # The binary value of 9.995 lies below it, so it rounds down; 9.996 carries into
    # a third integer digit and overflows into the "%" form.
    "plus_1_2_rounds_down": one_double("+#.##", 9.995),
    "plus_1_2_carry_overflow": one_double("+#.##", 9.996),
    "plus_1_2_negative_zero": one_double("+#.##", -0.0),
    "1_3_negative_rounds_to_zero": one_double("#.###", -0.0004),
    "1_3_minus_takes_the_digit": one_double("#.###", -0.0005),
    "plus_1_3_nan": one_double("+#.###", NAN),
    "1_5_float_largest": one_float("#.#####", 3.4028234663852886e38),
    "1_5_smallest_denormal": one_double("#.#####", 5e-324),
    "2_integer_100_overflow": one_integer("##", 100),
    "2_integer_minus_10_overflow": one_integer("##", -10),
    "2_integer_int64_min": one_integer("##", -(2 ** 63)),
    "plus_2_2_float_inf": one_float("+##.##", INF),
    # 0.125 is exact in binary: a true tie, rounded away from zero.
    "plus_2_2_exact_tie": one_double("+##.##", 0.125),
    "plus_2_3_negative_carry": one_double("+##.###", -99.9995),
    "2_5_float_tenth": one_float("##.#####", 0.1),
    "3_carry_overflow": one_double("###", 999.5),
    "3_minus_half": one_double("###", -0.5),
    "3_2_largest_double": one_double("###.##", 1.7976931348623157e308),
    "3_3_tiny_negative": one_double("###.###", -1e-300),
    "4_2_binary_below_half": one_double("####.##", 1234.565),
    "4_2_negative_rounds_to_zero": one_double("####.##", -0.004999),
    "8_7_widest_field": one_double("+########.#######", -12345678.1234567),
    # General formatter: literals, a second field, starts past the end, escapes.
    "mask_two_fields_first": general(" Az ### Tot +##.## dB", "12345", -2),
    "mask_two_fields_second": general(" Az ### Tot +##.## dB", "345", -2, negative=True, start=12),
    "start_past_end_wraps": general("G = ##.## dBi", "1234", -2, start=1000),
    "digit_colon_refused": general("##.##", "12:4", -2),
    "no_digits_refused": general("##.##", "", 0),
    "exponent_too_large": general("#.#", "1", 70000),
    "exponent_int32_min": general("#.#", "5", -(2 ** 31)),
    "carry_all_nines": general("##.#", "99999", -3),
    "leading_zero_digits": general("###.##", "000123", -2, negative=True),
    "underscore_escapes": general("_#_+##.## %_", "4567", -2),
    "mask_without_field": general("dBi only", "1", 0),
    "empty_mask": general("", "1", 0),
    "plus_point_field": general("+.#", "25", -2, negative=True),
    "two_points": general("##.##.##", "123456", -4),
    "digits_255": general("#.##", "1" + "9" * 254, -254),
}


# ---- psf_font_fuzz: the input is a console font file, unpacked --------------------------------
# Glyph pictures do not matter to the parser; the headers and Unicode tables do.


def psf1(mode, glyphs, table=b""):
    return bytes([0x36, 0x04, mode, 16]) + bytes((g * 7 + y) & 0xFF for g in range(glyphs) for y in range(16)) + table


def psf1_table(glyphs, lists):
    out = b""
    for g in range(glyphs):
        for u in lists.get(g, []) + [0xFFFF]:
            out += struct.pack("<H", u)
    return out


def psf2(flags, glyphs, table=b"", header_size=32):
    header = struct.pack("<8I", 0x864AB572, 0, header_size, flags, glyphs, 16, 16, 8)
    header += bytes(header_size - 32)
    return header + bytes((g * 7 + y) & 0xFF for g in range(glyphs) for y in range(16)) + table


def psf2_table(glyphs, lists):
    return b"".join(lists.get(g, b"") + b"\xff" for g in range(glyphs))


PSF = {
    "psf1_plain": psf1(0, 256),
    "psf1_table_with_sequences": psf1(6, 256, psf1_table(256, {65: [0x41, 0x391], 130: [0xE9, 0xFFFE, 0x65, 0x301],
                                                                 255: [0xA0]})),
    "psf1_512_table": psf1(3, 512, psf1_table(512, {300: [0xC0], 511: [0xFF]})),
    "psf1_table_cut_short": psf1(2, 256, psf1_table(256, {65: [0x41]}))[:4 + 4096 + 133],
    "psf2_table_utf8": psf2(1, 256, psf2_table(256, {3: "é".encode() + b"\xfe" + "é".encode(),
                                                      4: b"\x80" + "À".encode(), 5: "€😀".encode()})),
    "psf2_long_header_no_table": psf2(0, 300, header_size=48),
    "psf2_huge_glyph_count": psf2(1, 256)[:16] + struct.pack("<I", 0xFFFFFFFF) + psf2(1, 256)[20:],
}


def main():
    for target, seeds in (("val_parse_fuzz", VAL), ("entry_grammar_fuzz", ENTRY), ("gain_field_fuzz", GAIN),
                          ("print_using_fuzz", PRINT), ("psf_font_fuzz", PSF)):
        for name, data in seeds.items():
            write(target, name, data)


if __name__ == "__main__":
    main()
