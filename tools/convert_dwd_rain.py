#!/usr/bin/env python3
"""Converts the sparse DWD 5-minute series of station 01684 (Görlitz) into a rain file of layout L.

Input: the wet-step list (datetime_utc,precip_mm) and the gap list of the prepared DWD series.
Output: a Windows-1252 text file with the three header lines and one data line per hour that
has rain (12 values of 5 minutes in 1/1000 mm, columns 21-80). Hours without a line are dry.
Missing steps (gaps of the source) are written as dry and listed on stdout. A closing line
after the last hour marks the end of the series; the reader never uses the last line as data.

Datenbasis: Deutscher Wetterdienst, eigene Bearbeitung.
"""

import argparse
import csv
import datetime as dt
import sys

STATION = "01684"
NAME = "Goerlitz (DWD 01684, 5 min, UTC)"


def header_lines(first: dt.date, last: dt.date) -> list[str]:
    line1 = f"{STATION:>5}{5:>3}{NAME[:70]:<70}"
    line2 = " " * 20 + f"{first.day:>2}{first.month:>3}{first.year:>5}{last.day:>2}{last.month:>3}{last.year:>5}"
    line3 = "Datenbasis: Deutscher Wetterdienst, eigene Bearbeitung"
    return [line1, line2, line3]


def data_line(hour_start: dt.datetime, values: list[int]) -> str:
    head = f"{STATION:>5}    {hour_start.day:>2}{hour_start.month:>2}{hour_start.year:>4} {hour_start.hour:>2}"
    assert len(head) == 20
    return head + "".join(f"{v:>5}" for v in values)


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("wet_csv")
    parser.add_argument("gaps_csv")
    parser.add_argument("output")
    parser.add_argument("--first-year", type=int, default=1993)
    parser.add_argument("--last-year", type=int, default=2020)
    args = parser.parse_args()

    start = dt.datetime(args.first_year, 1, 1)
    end = dt.datetime(args.last_year + 1, 1, 1)

    hours: dict[dt.datetime, list[int]] = {}
    total_mm = 0.0
    with open(args.wet_csv, newline="") as f:
        for row in csv.DictReader(f):
            t = dt.datetime.strptime(row["datetime_utc"], "%Y-%m-%d %H:%M")
            if not (start <= t < end):
                continue
            value = round(float(row["precip_mm"]) * 1000)
            if value > 99999:
                raise SystemExit(f"Wert zu groß für fünf Spalten: {row}")
            hour = t.replace(minute=0)
            hours.setdefault(hour, [0] * 12)[t.minute // 5] = value
            total_mm += value / 1000

    print(f"Zeitraum {start:%d.%m.%Y} bis {end - dt.timedelta(minutes=5):%d.%m.%Y %H:%M}")
    print("Fehlende Schritte (als trocken geschrieben):")
    missing = 0
    with open(args.gaps_csv, newline="") as f:
        for row in csv.DictReader(f):
            first = dt.datetime.strptime(row["first_missing_utc"], "%Y-%m-%d %H:%M")
            last = dt.datetime.strptime(row["last_missing_utc"], "%Y-%m-%d %H:%M")
            first, last = max(first, start), min(last, end - dt.timedelta(minutes=5))
            if first > last:
                continue
            n = int((last - first).total_seconds() // 300) + 1
            missing += n
            print(f"  {first:%d.%m.%Y %H:%M} bis {last:%d.%m.%Y %H:%M}: {n} Schritte")
    print(f"Summe fehlender Schritte: {missing}")

    lines = header_lines(start.date(), (end - dt.timedelta(days=1)).date())
    for hour in sorted(hours):
        lines.append(data_line(hour, hours[hour]))
    lines.append(data_line(end, [0] * 12))

    with open(args.output, "w", encoding="cp1252", newline="\r\n") as out:
        out.write("\n".join(lines) + "\n")
    print(f"{len(hours)} Stunden mit Regen, Niederschlagssumme {total_mm:.1f} mm -> {args.output}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
