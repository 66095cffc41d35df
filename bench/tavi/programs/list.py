# List fill and sum: a list of 1 .. n grown one element at a time, then summed by index.
def run(n):
    l = []
    for i in range(1, n + 1):
        l.append(i)
    s = 0
    for i in range(0, n):
        s = s + l[i]
    return s
