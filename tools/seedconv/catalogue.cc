/*
 * Keeps a fixed, compiled-in table of seed records with their station, source and terms of use,
 * and looks entries up by cell name. A caller walks the whole table or fetches one entry, and can
 * pass that entry on to get its file name. Nothing here opens or checks a file.
 */
#include "catalogue.h"

#include <array>

#include "common/error.h"

namespace rvtmatch::seedconv {
namespace {

// Texts condensed from the provenance notes of the record collection; the
// full notes travel with the files in data/seeds/README.md.
constexpr std::string_view kCgsTerms = "CGS data, acknowledge CSMIP";
// Three rows share this text, so an edit changes the terms shown for all of them.
constexpr std::string_view kScsnTerms = "cite SCEDC doi:10.7909/C3WD3xH1";
constexpr std::string_view kUsgsTerms = "U.S. Government work, public domain";

// The first field is the lookup key and must stay unique, because the search stops at the first
// match. The size has to follow the number of rows: too many rows fail to compile, too few leave
// blank entries at the end.
constexpr std::array<SeedCell, 12> kCells = {{
    {"M4-NF", 3436, "Pomona - Orange Grove & Fairplex, CGS station 23837 (CE.23837)",
     "California Geological Survey (CGS), CSMIP; network CE", kCgsTerms},
    {"M4-FF", 7000, "Griffith Observatory, Los Angeles, SCSN station CI.GR2, location 01",
     "Southern California Seismic Network (Caltech / USGS), network CI", kScsnTerms},
    {"M5-NF", 4119, "Hacienda Heights, SCSN station CI.WLT",
     "Southern California Seismic Network, network CI; volume 1 by CGS", kScsnTerms},
    {"M5-FF", 3625, "Kog, Slovenia, station SL.KOGS",
     "Slovenian Environment Agency (ARSO), network SL, via ORFEUS/EIDA",
     "cite network SL; confirm ARSO terms"},
    {"M6-NF", 4000, "Mt. Wilson - Caltech Seismic Station, CGS station 24399 (SMA-1)",
     "California Division of Mines and Geology (now CGS), CSMIP", kCgsTerms},
    {"M6-FF", 7997, "Concord - Clayton & Ellis, CGS station 58667",
     "California Geological Survey (CGS), CSMIP", kCgsTerms},
    {"M675-NF", 5000, "Corralitos - Eureka Canyon Road, CGS (CSMIP) station 57007",
     "CDMG (now CGS), CSMIP; processed by PEER (NGA-West2, RSN 753)", "licence unclear, cite PEER"},
    {"M675-FF", 5000, "APEEL Array #2 - Redwood City, USGS NSMP station 1002 (SMA-1)",
     "U.S. Geological Survey, National Strong-Motion Program", kUsgsTerms},
    {"M725-NF", 6000, "Tower 2, SCSN station CI.TOW2",
     "Southern California Seismic Network, network CI; volume 1 by CGS", kScsnTerms},
    {"M725-FF", 5000, "Anchorage, R B Atwood Building, basement, USGS NSMP station 8040 (NP)",
     "U.S. Geological Survey, National Strong-Motion Project", kUsgsTerms},
    {"M75-NF", 10000, "Te Mara Farm, Waiau, GeoNet station WTMC",
     "GeoNet (GNS Science, New Zealand)", "CC BY, credit GeoNet (GNS Science)"},
    {"M75-FF", 10000, "Santiago Centro, RENADIC station (SSA-2 s/n 935)",
     "RENADIC, Departamento de Ingenieria Civil, Universidad de Chile",
     "research use, cite RENADIC; confirm terms"},
}};

}  // namespace

// The span views static storage, so it stays valid for the whole run and keeps the table's order.
std::span<const SeedCell> SeedCells() { return kCells; }

// The match is exact, including case: "M4-NF" is found, "m4-nf" throws Failure. The returned
// reference points into the table.
const SeedCell& FindSeedCell(std::string_view cell) {
  for (const SeedCell& entry : kCells) {
    if (entry.cell == cell) return entry;
  }
  throw Failure("no catalogue cell \"" + std::string(cell) + "\"");
}

// The name has no directory: "M4-NF" becomes "M4-NF.DAT".
std::string SeedFileName(const SeedCell& cell) { return std::string(cell.cell) + ".DAT"; }

}  // namespace rvtmatch::seedconv
