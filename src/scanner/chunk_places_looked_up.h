// The pattern places of a vector by looking its bytes up in the mark tables
// of pattern_places.h. Not a header of its own: chunk_maps.cc includes it
// before the kernel (chunk_kernel.h) into the namespace of a vector form
// with LookUp, HighHalves, Splat and NonZero.

// The marks that the byte at a position of a place takes.
[[gnu::always_inline]] inline Vector MarksAt(std::size_t position, Vector bytes) {
  return And(LookUp(kMarkTables.low[position].data(), bytes),
             LookUp(kMarkTables.high[position].data(), HighHalves(bytes)));
}

// The places where a pair or quad starts: first holds the bytes, second,
// third and fourth the bytes one, two and three further on. Inlined, so
// that its loads are shared with the rest of the map.
[[gnu::always_inline]] inline Vector PlacesOf(Vector first, Vector second, Vector third,
                                              Vector fourth) {
  Vector foldedThird = Folded(third);
  Vector foldedFourth = Folded(fourth);
  Vector quads = Splat(kMarkTables.pairMarks);
  for (std::size_t q = 0; q < kPlaceQuads.size(); ++q) {
    Vector rest = And(Equal(foldedThird, FoldedCase(kPlaceQuads[q][2])),
                      Equal(foldedFourth, FoldedCase(kPlaceQuads[q][3])));
    quads = Or(quads, And(rest, Splat(kMarkTables.quadMarks[q])));
  }
  Vector marks = And(And(MarksAt(0, first), MarksAt(1, second)), quads);
  return NonZero(marks);
}
