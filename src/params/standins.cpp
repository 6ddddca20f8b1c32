// Stand-ins for parameter services whose code is not built yet; each does
// the least its callers rely on. The code that builds one deletes its
// stand-in here; a real definition beside a stand-in fails the link.
