// The kernel of the chunk maps (chunk_map.h), written once over a vector
// type. Not a header of its own: chunk_maps.cc includes it into the
// namespace of each vector form of chunk_vectors.h, where Vector,
// kVectorBytes and the operations (Load, Equal, Folded, Or, And, None,
// Bits) are the form's, and so is PlacesOf, the pattern places of a vector
// (chunk_places_compared.h or chunk_places_looked_up.h), so that it is
// built there for the instructions of that form. The byte-wise form, the
// reference, is written apart.

std::uint64_t PatternPlaces(const char* text) {
  std::uint64_t places = 0;
  for (std::size_t part = 0; part < kChunkBytes / kVectorBytes; ++part) {
    const char* at = text + part * kVectorBytes;
    places |= Bits(PlacesOf(Load(at), Load(at + 1), Load(at + 2), Load(at + 3)), part);
  }
  return places;
}

ChunkMap MapOneChunk(const char* text) {
  ChunkMap map;
  for (std::size_t part = 0; part < kChunkBytes / kVectorBytes; ++part) {
    const char* at = text + part * kVectorBytes;
    Vector bytes = Load(at);
    Vector next = Load(at + 1);
    Vector third = Load(at + 2);
    Vector folded = Folded(bytes);
    Vector foldedNext = Folded(next);
    Vector foldedThird = Folded(third);
    Vector cr = Equal(bytes, kCarriageReturn);
    Vector remark = And(And(Equal(folded, FoldedCase(working_text::kRemark[0])),
                            Equal(foldedNext, FoldedCase(working_text::kRemark[1]))),
                        Equal(foldedThird, FoldedCase(working_text::kRemark[2])));
    map.carriageReturns |= Bits(cr, part);
    map.lineFeeds |= Bits(Equal(bytes, kLineFeed), part);
    map.crLfPairs |= Bits(And(cr, Equal(next, kLineFeed)), part);
    map.nulsAndEndMarks |= Bits(Or(Equal(bytes, kNul), Equal(bytes, kEndOfFileMark)), part);
    map.blanks |= Bits(Equal(bytes, working_text::kBlank), part);
    map.skipMarks |= Bits(Or(Or(cr, Equal(next, kCarriageReturn)),
                             Or(Equal(bytes, working_text::kCommentMark), remark)),
                          part);
    map.patternPlaces |= Bits(PlacesOf(bytes, next, third, Load(at + 3)), part);
  }
  return map;
}

void MapChunks(const char* text, std::size_t count, ChunkMap* maps) {
  for (std::size_t chunk = 0; chunk < count; ++chunk)
    maps[chunk] = MapOneChunk(text + chunk * kChunkBytes);
}

void MapLineEnds(const char* text, std::size_t count, LineEndMap* maps) {
  for (std::size_t chunk = 0; chunk < count; ++chunk) {
    LineEndMap map;
    for (std::size_t part = 0; part < kChunkBytes / kVectorBytes; ++part) {
      Vector bytes = Load(text + chunk * kChunkBytes + part * kVectorBytes);
      map.carriageReturns |= Bits(Equal(bytes, kCarriageReturn), part);
      map.lineFeeds |= Bits(Equal(bytes, kLineFeed), part);
    }
    maps[chunk] = map;
  }
}
