# A history sample: n calls of a function returning a constant, the results summed (the
# tavi cell of this row samples a script history, tavi_history_bench).
def c():
    return 1.5

def run(n):
    s = 0.0
    for i in range(1, n + 1):
        s = s + c()
    return s
