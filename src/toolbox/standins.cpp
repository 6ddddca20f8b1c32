// Stand-ins for toolbox services whose owners come later; each goes when
// its real definition lands.
